// Each test gets a profile file of its own in a fresh folder: ctest runs the cases of
// one program in parallel, all with the same USER_INI.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "dormivue/profile.h"

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv-profile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    file_ = (folder_ / "profile.db").string();
    dv::clearFaults();
    dv::setProfilePath(file_);
  }
  void TearDown() override {
    dv::clearFaults();
    dv::setProfilePath("");
    std::filesystem::remove_all(folder_);
  }

  static bool write(const std::string& app, const std::string& key,
                    const std::vector<uint8_t>& data) {
    return PrfWriteProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), data.data(),
                               static_cast<ULONG>(data.size())) == TRUE;
  }

  static std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path folder_;
  std::string file_;
};
