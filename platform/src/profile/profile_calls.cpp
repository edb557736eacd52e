// The profile calls of the modules, and the host's view of the profile.
#include <climits>

#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "dormivue/profile.h"
#include "internal/faults.h"
#include "internal/journal.h"
#include "internal/scheduler.h"
#include "profile/profile_store.h"

namespace {

bool validName(PCSZ name) {
  return name != nullptr && name[0] != '\0';
}

// On entry *size is the room in the buffer, on success the count delivered. Every failure returns
// FALSE and leaves *size as it was.
BOOL queryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG size) {
  // Asked before the arguments are checked, so even a call with bad arguments can meet the
  // injected fault.
  if (dv::faults::takeFault(dv::Fault::profileRead)) return FALSE;
  if (hini != HINI_USERPROFILE || !validName(app) || !validName(key) || size == nullptr) {
    return FALSE;
  }
  // A null buffer is accepted only together with a size of 0.
  if (buffer == nullptr && *size != 0) return FALSE;
  // The query works on a copy, so that a failed one cannot change the caller's size.
  uint32_t delivered = *size;
  const auto result = dv::profile::ProfileStore::instance().query(app, key, buffer, delivered);
  if (result != dv::profile::QueryResult::found) return FALSE;
  *size = delivered;
  return TRUE;
}

// Expects arguments already checked by writeProfileData. An injected fault or an oversized entry
// yields an ioError here without reaching the store's write.
dv::profile::Failure storeEntry(PCSZ app, PCSZ key, const void* data, ULONG size) {
  using dv::ProfileFailure;
  if (dv::faults::takeFault(dv::Fault::profileWrite)) {
    return {ProfileFailure::ioError, "an injected fault", "an injected fault"};
  }
  // 2147483647 bytes still pass; one more is refused.
  if (size > static_cast<ULONG>(INT_MAX)) {
    return {ProfileFailure::ioError, "an entry too large to store", "an entry too large to store"};
  }
  return dv::profile::ProfileStore::instance().write(app, key, data, size);
}

// Bad arguments return before storeEntry, so such a call neither asks for a fault nor is noted in
// the store. Null data is refused even with size 0.
BOOL writeProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG size) {
  if (hini != HINI_USERPROFILE || !validName(app) || !validName(key) || data == nullptr) {
    return FALSE;
  }
  const dv::profile::Failure outcome = storeEntry(app, key, data, size);
  // Failed writes are noted too, with their outcome, including those that storeEntry turned away
  // itself.
  dv::profile::ProfileStore::instance().noteWrite(app, key, data, size, outcome);
  return outcome.kind == dv::ProfileFailure::none ? TRUE : FALSE;
}

}  // namespace

DV_EXTERN_C BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG size) {
  dv::sched::enterCall("PrfQueryProfileData");
  return queryProfileData(hini, app, key, buffer, size);
}

DV_EXTERN_C BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG size) {
  dv::sched::enterCall("PrfWriteProfileData");
  const BOOL result = writeProfileData(hini, app, key, data, size);
  // Written after the attempt so that the line can carry the result. Refused calls are journaled
  // as well, with the arguments just as the caller gave them.
  dv::journal::Line("PrfWriteProfileData")
      .field("app", app)
      .field("key", key)
      .hex("data", data, size)
      .field("result", result);
  return result;
}

namespace dv {

std::string profilePath() {
  return profile::ProfileStore::instance().path();
}

void setProfilePath(const std::string& path) {
  profile::ProfileStore::instance().setPath(path);
}

std::string profileProblem() {
  return profile::ProfileStore::instance().problem();
}

bool profileReadFailed(const std::string& app, const std::string& key) {
  return profile::ProfileStore::instance().readFailed(app, key);
}

uint64_t profileWriteCount() {
  return profile::ProfileStore::instance().writeCount();
}

ProfileWrite lastProfileWrite(const std::string& app, const std::string& key) {
  return profile::ProfileStore::instance().lastWrite(app, key);
}

void closeProfile() {
  profile::ProfileStore::instance().closeNow();
}

// Goes through a free function rather than the store's instance, unlike the calls around it.
void cancelProfileWaits() {
  profile::cancelWaits();
}

bool listProfile(const std::string& app, std::vector<ProfileEntry>& out, std::string& error) {
  return profile::ProfileStore::instance().list(app, out, error);
}

}  // namespace dv
