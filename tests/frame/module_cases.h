// The two modules of this tree that the frame tests run, with their titles and the
// record that a first load writes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct ModuleCase {
  const char* name;
  const char* title;
  std::vector<uint32_t> defaults;
};

inline const std::vector<ModuleCase>& moduleCases() {
  static const std::vector<ModuleCase> cases = {
      {"bounce", "Caromel", {0x00010002, 1, 2, 32, 10, 0}},
      {"space", "Astrevo", {0x00010002, 1, 4, 32}},
  };
  return cases;
}

inline std::ostream& operator<<(std::ostream& out, const ModuleCase& c) {
  return out << c.name;
}
