// Open descriptors, threads and resident memory of this process, from /proc.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

struct ProcessFigures {
  long descriptors = 0;
  long threads = 0;
  int64_t residentBytes = 0;
};

inline long entriesIn(const char* folder) {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

inline ProcessFigures processFigures() {
  ProcessFigures figures;
  // The iterator's own descriptor is counted: the same in every reading.
  figures.descriptors = entriesIn("/proc/self/fd");
  figures.threads = entriesIn("/proc/self/task");
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  statm >> size >> resident;
  figures.residentBytes = resident * sysconf(_SC_PAGESIZE);
  return figures;
}
