// A private temporary folder for one fuzzing process, removed at exit, and the way a
// target reports what it found.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// A finding: says what broke, then aborts for the fuzzer to keep the input.
[[noreturn]] inline void fuzzFinding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

inline const std::filesystem::path& scratchFolder() {
  // Never destroyed: the exit handler that removes the folder still needs it.
  static const std::filesystem::path* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
    return new std::filesystem::path(pattern);
  }();
  return *folder;
}

inline std::string writeScratchFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = (scratchFolder() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}
