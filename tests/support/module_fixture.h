// A module library loaded as a host loads it, in virtual time, with a profile file
// and a journal of its own in a fresh folder: the one fixture of every test that runs
// a module through its exports.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "dormivue/host/modules.h"
#include "dormivue/host/profile.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"
#include "journal_reader.h"

// The platform hands out every export as a PFN.
inline PFNSAVERPROC asSaverProc(PFN address) {
  return reinterpret_cast<PFNSAVERPROC>(reinterpret_cast<void*>(address));
}

class ModuleTest : public ::testing::Test {
 protected:
  static constexpr const char* defaultApp = "Dormivue";
  static constexpr LONG screenWidth = 640;
  static constexpr LONG screenHeight = 480;

  // What a suite may set in its constructor, before the platform is set up.
  struct Setup {
    uint32_t startTime = 1000;    // WinGetCurrentTime at t = 0 (seeds depend on it)
    uint32_t callCostMicros = 0;  // 0: the platform's default
    bool recordOnlyPriorities = false;
  };
  Setup setup_;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv-module-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);
    ASSERT_TRUE(dv::setClockMode(dv::ClockMode::virtualTime));
    ASSERT_TRUE(dv::resetPlatform());
    if (setup_.recordOnlyPriorities) dv::setPrioritiesRecordOnly(true);
    if (setup_.callCostMicros != 0) dv::setCallCostMicros(setup_.callCostMicros);
    dv::setVirtualStartTime(setup_.startTime);
    dv::setProfilePath((folder_ / "profile.db").string());
    ASSERT_TRUE(dv::setScreenSize(screenWidth, screenHeight));
    anchorBlock_ = WinInitialize(0);
    queue_ = WinCreateMsgQueue(anchorBlock_, 0);
  }

  void TearDown() override {
    if (module_ != 0) DosFreeModule(module_);
    dv::closeJournal();
    dv::clearFaults();
    if (queue_ != 0) WinDestroyMsgQueue(queue_);
    WinTerminate(anchorBlock_);
    dv::setProfilePath("");
    dv::setClockMode(dv::ClockMode::real);
    std::filesystem::remove_all(folder_);
  }

  void load(const char* name) {
    char failName[64];
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, name, &module_), NO_ERROR)
        << dv::loaderError();
    PFN address = nullptr;
    ASSERT_EQ(DosQueryProcAddr(module_, SAVER_PROC_ORDINAL, nullptr, &address), NO_ERROR);
    saverProc_ = asSaverProc(address);
  }

  void unload() {
    ASSERT_EQ(DosFreeModule(module_), NO_ERROR);
    module_ = 0;
    saverProc_ = nullptr;
  }

  SAVERRESULT call(ULONG code, PVOID data = nullptr, const char* app = defaultApp) {
    return saverProc_(code, anchorBlock_, HWND_DESKTOP, app, data);
  }

  std::string title() {
    char buffer[32] = {};
    call(SAVER_QUERY_NAME, buffer);
    return buffer;
  }

  static std::vector<uint8_t> stored(const std::string& key, const char* app = defaultApp) {
    std::vector<uint8_t> data(256);
    ULONG size = static_cast<ULONG>(data.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, app, key.c_str(), data.data(), &size)) return {};
    data.resize(size);
    return data;
  }

  static void store(const std::string& key, const std::vector<uint8_t>& data,
                    const char* app = defaultApp) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, app, key.c_str(), data.data(),
                                    static_cast<ULONG>(data.size())));
  }

  // Little-endian 32-bit words, as the record lies in the profile.
  static std::vector<uint8_t> words(const std::vector<uint32_t>& values) {
    std::vector<uint8_t> bytes;
    for (const uint32_t v : values) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return bytes;
  }

  void openJournal(const dv::JournalHeader& header = {}) {
    std::string error;
    ASSERT_TRUE(dv::openJournal(journalPath(), header, error)) << error;
  }

  std::vector<JournalEntry> closeAndReadJournal() {
    dv::closeJournal();
    return readJournal(journalPath());
  }

  std::string journalPath() const { return (folder_ / "journal.jsonl").string(); }

  // SAVER_STOP, and how long it took in microseconds of virtual time.
  uint64_t timedStop(const char* app = defaultApp, SAVERRESULT* result = nullptr) {
    const uint64_t before = dv::elapsedMicros();
    const SAVERRESULT stopped = call(SAVER_STOP, nullptr, app);
    if (result != nullptr) *result = stopped;
    return dv::elapsedMicros() - before;
  }

  // Starts the saver, lets it run for `millis` of virtual time and stops it.
  SAVERRESULT runFor(ULONG millis, ULONG pacing, SAVERRESULT* stopResult = nullptr) {
    const SAVERRESULT window = call(SAVER_START, &pacing);
    DosSleep(millis);
    const SAVERRESULT stopped = call(SAVER_STOP);
    if (stopResult != nullptr) *stopResult = stopped;
    return window;
  }

  static std::vector<JournalEntry> only(const std::vector<JournalEntry>& entries,
                                        const std::function<bool(const JournalEntry&)>& keep) {
    std::vector<JournalEntry> kept;
    for (const auto& e : entries) {
      if (keep(e)) kept.push_back(e);
    }
    return kept;
  }

  static long long threadOfRole(const std::vector<JournalEntry>& entries, const char* role) {
    for (const auto& e : entries) {
      if (e.op() == "DosCreateThread" && e.text("role") == role) return e.number("target");
    }
    return 0;
  }

  std::filesystem::path folder_;
  HAB anchorBlock_ = 0;
  HMQ queue_ = 0;
  HMODULE module_ = 0;
  PFNSAVERPROC saverProc_ = nullptr;
};
