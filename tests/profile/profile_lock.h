// Another program's hold on the profile file: an exclusive lock that keeps readers
// out as well as writers (a WAL file lets readers past an ordinary write lock).
#pragma once

#include <sqlite3.h>

#include <string>

class ProfileLock {
 public:
  explicit ProfileLock(const std::string& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr,
                 nullptr);
  }
  ~ProfileLock() { release(); }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  void release() {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};
