// The journal as the tests read it: one flat JSON object per line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dvtest {

struct JournalLine {
  std::map<std::string, std::string> fields;  // strings unquoted, the rest as written
  const std::string& op() const { return fields.at("op"); }
  bool has(const std::string& key) const { return fields.count(key) != 0; }
  long number(const std::string& key) const { return std::stol(fields.at(key)); }
};

std::vector<JournalLine> readJournal(const std::string& path);

}  // namespace dvtest
