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
#include "profile/profile_files.h"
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
constexpr const char* createTempTable =
    "CREATE TEMP TABLE profile (app TEXT, key TEXT, data BLOB, PRIMARY KEY (app, key))";
constexpr const char* selectEntry = "SELECT data FROM profile WHERE app = ?1 AND key = ?2";
// One statement, so that a write is atomic without an explicit transaction.
constexpr const char* upsertEntry =
    "INSERT INTO profile (app, key, data) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (app, key) DO UPDATE SET data = excluded.data";
constexpr const char* selectApp =
    "SELECT app, key, data FROM profile WHERE app = ?1 ORDER BY app, key";
constexpr const char* selectAll = "SELECT app, key, data FROM profile ORDER BY app, key";

// The kind of a failed step's result code; `otherwise` for the codes that say nothing
// about the file (a schema that is not ours, say).
ProfileFailure kindOf(int rc, ProfileFailure otherwise) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ProfileFailure::damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ProfileFailure::locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return ProfileFailure::readOnly;
    case SQLITE_CANTOPEN:
      return ProfileFailure::cannotOpen;
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return ProfileFailure::ioError;
    default:
      return otherwise;
  }
}

// SQLite's words, with the system's where it has them ("disk I/O error (File too large)").
std::string reasonOf(sqlite3* db) {
  std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (error != 0) reason += std::string(" (") + std::strerror(error) + ")";
  return reason;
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

// SQLite's own reasons may span several lines; what the user is told is one.
std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool space = static_cast<unsigned char>(c) < 0x20 || c == ' ';
    if (!space) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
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
  lastFailure_ = {};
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
  const QueryResult result =
      ensureOpen() ? queryLocked(app, key, buffer, size) : QueryResult::failed;
  if (result == QueryResult::failed) {
    unread_[{app, key}] = lastFailure_;
  } else {
    unread_.erase({app, key});
  }
  return result;
}

// On failure lastFailure_ holds why.
QueryResult ProfileStore::queryLocked(const char* app, const char* key, void* buffer,
                                      uint32_t& size) {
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
      if (data == nullptr && length > 0) {
        lastFailure_ = failure(ProfileFailure::ioError, openPath_, "out of memory");
        return QueryResult::failed;
      }
      if (static_cast<uint32_t>(length) > size) return QueryResult::tooSmall;
      if (length > 0) std::memcpy(buffer, data, static_cast<size_t>(length));
      size = static_cast<uint32_t>(length);
      return QueryResult::found;
    }
    message = reasonOf(db_.get());
  }
  lastFailure_ = stepFailed(rc, message);
  return QueryResult::failed;
}

namespace {

// Failures after which the entry may still hold what the user stored.
bool mayHideStoredSettings(ProfileFailure kind) {
  return kind == ProfileFailure::locked || kind == ProfileFailure::ioError;
}

}  // namespace

Failure ProfileStore::write(const char* app, const char* key, const void* data, uint32_t size) {
  std::lock_guard guard(lock_);
  if (state_ == State::open && readOnly_.kind != ProfileFailure::none) return readOnly_;
  // What could not be read may hold the user's settings: never write over it blind.
  const auto unread = unread_.find({app, key});
  if (unread != unread_.end() && mayHideStoredSettings(unread->second.kind)) {
    const std::string line = "the settings of " + std::string(key) +
                             " could not be read, so the stored ones were left alone";
    report(line);
    return {
        unread->second.kind,
        "its stored settings could not be read, so they were left alone: " + unread->second.reason,
        line};
  }
  if (!ensureOpen()) return lastFailure_;
  if (readOnly_.kind != ProfileFailure::none) return readOnly_;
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
    if (rc == SQLITE_DONE) return {};
    message = reasonOf(db_.get());
  }
  return stepFailed(rc, message);
}

void ProfileStore::noteWrite(const char* app, const char* key, const void* data, uint32_t size,
                             const Failure& outcome) {
  std::lock_guard guard(lock_);
  ProfileWrite& last = lastWrites_[{app, key}];
  last.number = ++writes_;
  last.failure = outcome.kind;
  last.reason = outcome.reason;
  const auto* bytes = static_cast<const uint8_t*>(data);
  last.data.assign(bytes, bytes + size);
}

uint64_t ProfileStore::writeCount() {
  std::lock_guard guard(lock_);
  return writes_;
}

ProfileWrite ProfileStore::lastWrite(const std::string& app, const std::string& key) {
  std::lock_guard guard(lock_);
  const auto found = lastWrites_.find({app, key});
  return found == lastWrites_.end() ? ProfileWrite{} : found->second;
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
    error = lastFailure_.line;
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
    message = reasonOf(db_.get());
  }
  out.clear();
  error = stepFailed(rc, message).line;
  return false;
}

bool ProfileStore::ensureOpen() {
  if (state_ == State::open) return true;
  if (state_ == State::unusable) return false;
  const bool defaultLocation = explicitPath_.empty();
  const std::string file = defaultLocation ? defaultProfilePath() : explicitPath_;
  if (file.empty()) {
    return openFailed({ProfileFailure::cannotOpen, "there is no home folder for the user profile",
                       "there is no home folder for the user profile; settings are not stored"});
  }
  std::string error;
  if (defaultLocation && !makeDefaultProfileFolder(file, error)) {
    return openFailed(failure(ProfileFailure::cannotOpen, file, error));
  }
  return open(file);
}

bool ProfileStore::openFailed(Failure failure) {
  report(failure.line);
  lastFailure_ = std::move(failure);
  if (lastFailure_.kind == ProfileFailure::damaged) state_ = State::unusable;
  return false;
}

bool ProfileStore::open(const std::string& file) {
  openPath_ = file;
  std::string reason;
  switch (examineProfileFile(file, reason)) {
    case ProfileFileKind::usable:
      break;
    case ProfileFileKind::notAFile:
      // Looked at again at the next use: a path that was mended is then opened.
      return openFailed(failure(ProfileFailure::cannotOpen, file, reason));
    case ProfileFileKind::notDatabase:
      return openFailed(
          failure(ProfileFailure::damaged, file, "the file does not begin as an SQLite database"));
  }
  healSideFiles(file);
  // An open for reading would make the -shm file with the file's own mode, and leave
  // it behind for the next writer to stumble on.
  if (!fileWritable(file) && !logHoldsFrames(file)) {
    return openReadOnly(file, "the file cannot be written");
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    const std::string why = whyNotOpened(file);
    const std::string reason = why.empty() ? reasonOf(raw) : why;
    close();
    return openFailed(failure(kindOf(rc, ProfileFailure::cannotOpen), file, reason));
  }
  sqlite3_busy_handler(db_.get(), waitWhileLocked, nullptr);
  if (!checkReadable(file, OnRefusal::readAlone)) return state_ == State::open;
  if (sqlite3_db_readonly(db_.get(), "main") == 1) {
    const std::string why = whyReadOnly(file);
    return startReading(file, why.empty() ? "SQLite opened it for reading only" : why);
  }
  if (!prepareTable(file)) return false;
  state_ = State::open;
  return true;
}

// A WAL database needs its -shm file beside it even to be read; where that cannot be
// made or written, the file alone is read as it stands and nothing is stored.
bool ProfileStore::openReadOnly(const std::string& file, const std::string& why) {
  close();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(("file:" + uriPath(file) + "?immutable=1").c_str(), &raw,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    const std::string reason = reasonOf(raw);
    close();
    return openFailed(failure(kindOf(rc, ProfileFailure::damaged), file, reason));
  }
  return checkReadable(file, OnRefusal::fail) && startReading(file, why);
}

// A file without the table yet reads as an empty profile.
bool ProfileStore::startReading(const std::string& file, const std::string& why) {
  const bool hasTable =
      sqlite3_table_column_metadata(db_.get(), "main", "profile", nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
  if ((!hasTable &&
       sqlite3_exec(db_.get(), createTempTable, nullptr, nullptr, nullptr) != SQLITE_OK) ||
      !prepareStatements()) {
    const std::string reason = reasonOf(db_.get());
    close();
    return openFailed(failure(ProfileFailure::damaged, file, reason));
  }
  readOnly_ = failure(ProfileFailure::readOnly, file, why);
  report(readOnly_.line);
  state_ = State::open;
  return true;
}

// Only reads: a file that is not a database must be left exactly as it was found.
bool ProfileStore::checkReadable(const std::string& file, OnRefusal refused) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr);
  Statement check(raw);
  std::string verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) verdict = columnText(check.get(), 0);
  }
  if (rc == SQLITE_ROW && verdict == "ok") return true;
  const std::string reason = rc == SQLITE_ROW ? verdict : reasonOf(db_.get());
  check.reset();
  const ProfileFailure kind =
      rc == SQLITE_ROW ? ProfileFailure::damaged : kindOf(rc, ProfileFailure::damaged);
  close();
  // Its -wal or -shm cannot be made or written: the file is read alone.
  if (refused == OnRefusal::readAlone &&
      (kind == ProfileFailure::readOnly || kind == ProfileFailure::cannotOpen)) {
    const std::string why = whyReadOnly(file);
    openReadOnly(file, why.empty() ? reason : why);
    return false;
  }
  return openFailed(failure(kind, file, reason));
}

bool ProfileStore::prepareStatements() {
  int rc = SQLITE_OK;
  for (const auto& [sql, out] :
       {std::pair{selectEntry, &query_}, std::pair{upsertEntry, &write_},
        std::pair{selectApp, &listOne_}, std::pair{selectAll, &listAll_}}) {
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK) {
      rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    }
    out->reset(statement);
  }
  return rc == SQLITE_OK;
}

bool ProfileStore::prepareTable(const std::string& file) {
  sqlite3_exec(db_.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  int rc = sqlite3_exec(db_.get(), createTable, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && prepareStatements()) return true;
  rc = sqlite3_errcode(db_.get());
  const std::string reason = reasonOf(db_.get());
  close();
  // A table that is not ours, say: the file is some other program's.
  const ProfileFailure kind = kindOf(rc, ProfileFailure::damaged);
  if (kind == ProfileFailure::readOnly) {
    const std::string why = whyReadOnly(file);
    return openReadOnly(file, why.empty() ? reason : why);
  }
  return openFailed(failure(kind, file, reason));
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
  readOnly_ = {};
  query_.reset();
  write_.reset();
  listOne_.reset();
  listAll_.reset();
  db_.reset();
  state_ = State::closed;
}

// Damage ends the profile's use; a lock or a disk error is tried again on a fresh
// connection; a refusal to write leaves the connection reading.
Failure ProfileStore::stepFailed(int rc, const std::string& message) {
  const ProfileFailure kind = kindOf(rc, ProfileFailure::ioError);
  if (kind == ProfileFailure::readOnly) {
    const std::string why = whyReadOnly(openPath_);
    readOnly_ = failure(kind, openPath_, why.empty() ? message : why);
    report(readOnly_.line);
    return readOnly_;
  }
  Failure failed = failure(kind, openPath_, message);
  report(failed.line);
  close();
  if (kind == ProfileFailure::damaged) state_ = State::unusable;
  return failed;
}

Failure ProfileStore::failure(ProfileFailure kind, const std::string& file,
                              const std::string& reason) const {
  const std::string profile = "the user profile " + file;
  const std::string detail = oneLine(reason);
  switch (kind) {
    case ProfileFailure::cannotOpen:
      return {kind, profile + " cannot be opened: " + detail,
              profile + " cannot be opened: " + detail + "; settings are not stored"};
    case ProfileFailure::damaged:
      return {kind, profile + " is not a readable database: " + detail,
              profile + " is not a readable database: " + detail + "; settings are not stored"};
    case ProfileFailure::ioError:
      return {kind, profile + " could not be read or written: " + detail,
              profile + " could not be read or written: " + detail + "; the next use tries again"};
    case ProfileFailure::locked:
      return {kind, profile + " stayed locked by another program",
              profile + " stayed locked by another program; the next use tries again"};
    case ProfileFailure::readOnly:
      return {kind, profile + " is read only (" + detail + ")",
              profile + " is read only (" + detail + "): settings are read but not stored"};
    case ProfileFailure::none:
      break;
  }
  return {};
}

// Each problem goes to the host's message sink once, however many calls meet it.
void ProfileStore::report(const std::string& line) {
  if (line == problem_) return;
  problem_ = line;
  messages::report(line);
}

}  // namespace dv::profile
