#include "profile/profile_store.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "dormivue/host/profile.h"
#include "internal/environment_number.h"
#include "internal/messages.h"
#include "profile/profile_file.h"
#include "profile/profile_path.h"

namespace dv::profile {
namespace {

// Long enough for another process to finish any write of a settings record;
// DORMIVUE_PROFILE_WAIT_MS overrides it.
constexpr int defaultWaitMillis = 5000;
// The wait is cut into steps, so that a stop request ends it promptly.
constexpr int waitStepMillis = 10;

std::atomic<bool> waitsCancelled{false};

// Read at the first wait, so that a bad value is said once.
int lockWaitMillis() {
  static const int millis =
      static_cast<int>(environmentNumber("DORMIVUE_PROFILE_WAIT_MS", 600000, defaultWaitMillis));
  return millis;
}

int waitWhileLocked(void*, int attempts) {
  const int limit = lockWaitMillis();
  if (waitsCancelled.load() || int64_t{attempts} * waitStepMillis >= limit) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(waitStepMillis));
  return 1;
}

constexpr const char* createTable =
    "CREATE TABLE IF NOT EXISTS profile ("
    "app TEXT, key TEXT, data BLOB, PRIMARY KEY (app, key))";
constexpr const char* selectEntry = "SELECT data FROM profile WHERE app = ?1 AND key = ?2";
// One statement, so that a write is atomic without an explicit transaction.
constexpr const char* upsertEntry =
    "INSERT INTO profile (app, key, data) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (app, key) DO UPDATE SET data = excluded.data";
constexpr const char* selectApp =
    "SELECT app, key, data FROM profile WHERE app = ?1 ORDER BY app, key";
constexpr const char* selectAll = "SELECT app, key, data FROM profile ORDER BY app, key";

bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isUnwritable(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

// For a "file:" URI: every byte but the unreserved ones percent-encoded.
std::string uriPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    }
  }
  return out;
}

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void bindName(sqlite3_stmt* statement, int index, const char* name) {
  sqlite3_bind_text(statement, index, name, -1, SQLITE_STATIC);
}

std::vector<uint8_t> columnBytes(sqlite3_stmt* statement, int column) {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
  const int length = sqlite3_column_bytes(statement, column);
  if (data == nullptr || length <= 0) return {};
  return std::vector<uint8_t>(data, data + length);
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

}  // namespace

// Never destroyed: a platform thread may still use it while the process exits. The
// connection is closed at exit, unless a thread is inside the store just then, so that
// SQLite folds its write-ahead log back into the file and removes it.
ProfileStore& ProfileStore::instance() {
  static auto* store = [] {
    auto* made = new ProfileStore;
    std::atexit([] { instance().closeAtExit(); });
    return made;
  }();
  return *store;
}

void ProfileStore::closeNow() {
  std::lock_guard guard(lock_);
  close();
}

void ProfileStore::closeAtExit() {
  std::unique_lock guard(lock_, std::try_to_lock);
  if (guard.owns_lock()) close();
}

ProfileStore::~ProfileStore() {
  close();
}

void ProfileStore::setPath(const std::string& path) {
  std::lock_guard guard(lock_);
  close();
  explicitPath_ = path;
  problem_.clear();
  unread_.clear();
}

std::string ProfileStore::path() {
  std::lock_guard guard(lock_);
  return pathLocked();
}

std::string ProfileStore::pathLocked() const {
  if (!explicitPath_.empty()) return explicitPath_;
  if (state_ == State::open) return openPath_;
  return defaultProfilePath();
}

std::string ProfileStore::problem() {
  std::lock_guard guard(lock_);
  return problem_;
}

void cancelWaits() {
  waitsCancelled = true;
}

QueryResult ProfileStore::query(const char* app, const char* key, void* buffer, uint32_t& size) {
  std::lock_guard guard(lock_);
  const QueryResult result = queryLocked(app, key, buffer, size);
  if (result == QueryResult::failed) {
    unread_.insert({app, key});
  } else {
    unread_.erase({app, key});
  }
  return result;
}

QueryResult ProfileStore::queryLocked(const char* app, const char* key, void* buffer,
                                      uint32_t& size) {
  if (!ensureOpen()) return QueryResult::failed;
  int rc = SQLITE_OK;
  std::string message;
  {
    StatementUse use(query_.get());
    bindName(use.get(), 1, app);
    bindName(use.get(), 2, key);
    rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) return QueryResult::missing;
    if (rc == SQLITE_ROW) {
      const void* data = sqlite3_column_blob(use.get(), 0);
      const int length = sqlite3_column_bytes(use.get(), 0);
      if (data == nullptr && length > 0) return QueryResult::failed;
      if (static_cast<uint32_t>(length) > size) return QueryResult::tooSmall;
      if (length > 0) std::memcpy(buffer, data, static_cast<size_t>(length));
      size = static_cast<uint32_t>(length);
      return QueryResult::found;
    }
    message = sqlite3_errmsg(db_.get());
  }
  stepFailed(rc, message, "read");
  return QueryResult::failed;
}

bool ProfileStore::write(const char* app, const char* key, const void* data, uint32_t size) {
  if (size > static_cast<uint32_t>(INT_MAX)) return false;
  std::lock_guard guard(lock_);
  // What could not be read may hold the user's settings: never write over it blind.
  if (state_ != State::unusable && unread_.count({app, key}) != 0) {
    report("the settings of " + std::string(key) +
           " could not be read, so the stored ones were left alone");
    return false;
  }
  if (!ensureOpen()) return false;
  useWriteAheadLog();
  int rc = SQLITE_OK;
  std::string message;
  {
    StatementUse use(write_.get());
    bindName(use.get(), 1, app);
    bindName(use.get(), 2, key);
    // A zero-length blob, never NULL: an empty entry is still an entry.
    if (size == 0) {
      sqlite3_bind_zeroblob(use.get(), 3, 0);
    } else {
      sqlite3_bind_blob(use.get(), 3, data, static_cast<int>(size), SQLITE_STATIC);
    }
    rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) return true;
    message = sqlite3_errmsg(db_.get());
  }
  stepFailed(rc, message, "stored");
  return false;
}

bool ProfileStore::readFailed(const std::string& app, const std::string& key) {
  std::lock_guard guard(lock_);
  return unread_.count({app, key}) != 0;
}

bool ProfileStore::list(const std::string& app, std::vector<ProfileEntry>& out,
                        std::string& error) {
  std::lock_guard guard(lock_);
  out.clear();
  if (!ensureOpen()) {
    error = problem_.empty() ? "the user profile cannot be opened" : problem_;
    return false;
  }
  int rc = SQLITE_OK;
  std::string message;
  {
    StatementUse use(app.empty() ? listAll_.get() : listOne_.get());
    if (!app.empty()) bindName(use.get(), 1, app.c_str());
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
      out.push_back(ProfileEntry{columnText(use.get(), 0), columnText(use.get(), 1),
                                 columnBytes(use.get(), 2)});
    }
    if (rc == SQLITE_DONE) return true;
    message = sqlite3_errmsg(db_.get());
  }
  out.clear();
  stepFailed(rc, message, "read");
  error = problem_;
  return false;
}

bool ProfileStore::ensureOpen() {
  if (state_ == State::open) return true;
  if (state_ == State::unusable) return false;
  const bool defaultLocation = explicitPath_.empty();
  const std::string file = defaultLocation ? defaultProfilePath() : explicitPath_;
  if (file.empty()) {
    report("there is no home folder for the user profile; settings are not stored");
    state_ = State::unusable;
    return false;
  }
  std::string error;
  if (defaultLocation && !makeDefaultProfileFolder(file, error)) {
    report("the user profile " + file + " cannot be created: " + error +
           "; settings are not stored");
    state_ = State::unusable;
    return false;
  }
  return open(file);
}

bool ProfileStore::open(const std::string& file) {
  std::string reason;
  switch (examineProfileFile(file, reason)) {
    case ProfileFileKind::usable:
      break;
    case ProfileFileKind::notAFile:
      report("the user profile " + reason + "; settings are not stored");
      state_ = State::unusable;
      return false;
    case ProfileFileKind::notDatabase:
      reportDamaged(file, "the file does not begin as an SQLite database");
      state_ = State::unusable;
      return false;
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  openPath_ = file;
  if (rc != SQLITE_OK) {
    const std::string reason = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    report("the user profile " + file + " cannot be opened: " + reason +
           "; settings are not stored");
    close();
    state_ = State::unusable;
    return false;
  }
  sqlite3_busy_handler(db_.get(), waitWhileLocked, nullptr);
  // A file that can only be read is opened read only by the check itself.
  if (!checkReadable(file)) return state_ == State::open;
  if (!prepareTable(file)) return false;
  state_ = State::open;
  return true;
}

// A WAL database needs its -shm file beside it even to be read; where the folder cannot
// be written, the file alone is read as it stands and nothing is stored.
bool ProfileStore::openReadOnly(const std::string& file) {
  close();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(("file:" + uriPath(file) + "?immutable=1").c_str(), &raw,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_stmt* check = nullptr;
  bool readable =
      sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW && columnText(check, 0) == "ok";
  sqlite3_finalize(check);
  if (readable) {
    int rcPrepare = SQLITE_OK;
    for (const auto& [sql, out] :
         {std::pair{selectEntry, &query_}, std::pair{upsertEntry, &write_},
          std::pair{selectApp, &listOne_}, std::pair{selectAll, &listAll_}}) {
      sqlite3_stmt* statement = nullptr;
      if (rcPrepare == SQLITE_OK) {
        rcPrepare =
            sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
      }
      out->reset(statement);
    }
    readable = rcPrepare == SQLITE_OK;
  }
  if (!readable) {
    close();
    return false;
  }
  report("the user profile " + file +
         " is read only (its folder cannot be written): settings are read but not stored");
  state_ = State::open;
  return true;
}

// Only reads: a file that is not a database must be left exactly as it was found.
bool ProfileStore::checkReadable(const std::string& file) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr);
  Statement check(raw);
  std::string verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) verdict = columnText(check.get(), 0);
  }
  if (rc == SQLITE_ROW && verdict == "ok") return true;
  const std::string reason = rc == SQLITE_ROW ? verdict : std::string(sqlite3_errmsg(db_.get()));
  check.reset();
  if (isBusy(rc)) {
    // Another process holds it: try again at the next call.
    report("the user profile " + file + " stayed locked by another program: " + reason);
    close();
    return false;
  }
  if (isUnwritable(rc) && openReadOnly(file)) return false;
  reportDamaged(file, reason);
  close();
  state_ = State::unusable;
  return false;
}

bool ProfileStore::prepareTable(const std::string& file) {
  sqlite3_exec(db_.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

  int rc = sqlite3_exec(db_.get(), createTable, nullptr, nullptr, nullptr);
  auto prepare = [this, &rc](const char* sql, Statement& out) {
    if (rc != SQLITE_OK) return;
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
  };
  prepare(selectEntry, query_);
  prepare(upsertEntry, write_);
  prepare(selectApp, listOne_);
  prepare(selectAll, listAll_);
  if (rc == SQLITE_OK) return true;

  const std::string reason = sqlite3_errmsg(db_.get());
  const bool busy = isBusy(rc);
  close();
  if (busy) {
    report("the user profile " + file + " stayed locked by another program: " + reason);
    return false;
  }
  reportDamaged(file, reason);
  state_ = State::unusable;
  return false;
}

// Readers do not wait for writers in WAL mode. Switched at the first write, not at the
// open: the switch rewrites the file's header, and reading must leave a file as it was.
// Not vital: a file that another process keeps in another mode still works with the
// busy timeout.
void ProfileStore::useWriteAheadLog() {
  if (writeAheadLog_) return;
  writeAheadLog_ = true;
  sqlite3_exec(db_.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

void ProfileStore::close() {
  writeAheadLog_ = false;
  query_.reset();
  write_.reset();
  listOne_.reset();
  listAll_.reset();
  db_.reset();
  state_ = State::closed;
}

void ProfileStore::stepFailed(int rc, const std::string& message, const char* what) {
  if (isDamage(rc)) {
    reportDamaged(openPath_, message);
    close();
    state_ = State::unusable;
  } else if (isBusy(rc)) {
    report("the user profile " + openPath_ +
           " stayed locked by another program; a setting was not " + what);
  } else {
    report("the user profile " + openPath_ + ": a setting was not " + what + ": " + message);
  }
}

void ProfileStore::reportDamaged(const std::string& file, const std::string& reason) {
  report("the user profile " + file + " is not a readable database: " + reason +
         "; settings are not stored");
}

// Each problem goes to the host's message sink once, however many calls meet it, as
// one line: SQLite's own reasons may span several.
void ProfileStore::report(const std::string& text) {
  std::string problem;
  for (const char c : text) {
    const bool space = static_cast<unsigned char>(c) < 0x20 || c == ' ';
    if (!space) {
      problem += c;
    } else if (!problem.empty() && problem.back() != ' ') {
      problem += ' ';
    }
  }
  if (problem == problem_) return;
  problem_ = problem;
  messages::report(problem);
}

}  // namespace dv::profile
