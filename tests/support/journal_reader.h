// Reads back a journal: one flat JSON object per line.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct JournalEntry {
  std::map<std::string, std::string> fields;

  const std::string& op() const { return text("op"); }
  const std::string& text(const std::string& key) const {
    static const std::string none;
    const auto found = fields.find(key);
    return found != fields.end() ? found->second : none;
  }
  long long number(const std::string& key) const { return std::atoll(text(key).c_str()); }
  double millis() const { return std::atof(text("t").c_str()); }
  bool has(const std::string& key) const { return fields.count(key) != 0; }
};

inline JournalEntry parseJournalLine(const std::string& line) {
  JournalEntry entry;
  size_t i = line.find('{');
  while (i != std::string::npos && i < line.size()) {
    const size_t keyStart = line.find('"', i);
    if (keyStart == std::string::npos) break;
    const size_t keyEnd = line.find('"', keyStart + 1);
    const std::string key = line.substr(keyStart + 1, keyEnd - keyStart - 1);
    size_t v = line.find(':', keyEnd) + 1;
    std::string value;
    if (line[v] == '"') {
      for (++v; v < line.size() && line[v] != '"'; ++v) {
        if (line[v] == '\\') ++v;
        value += line[v];
      }
      ++v;
    } else {
      while (v < line.size() && line[v] != ',' && line[v] != '}') value += line[v++];
    }
    entry.fields[key] = value;
    i = line.find(',', v);
  }
  return entry;
}

inline std::vector<JournalEntry> readJournal(const std::string& path) {
  std::vector<JournalEntry> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) entries.push_back(parseJournalLine(line));
  }
  return entries;
}

// The complete lines of a journal that a program is still writing: its last line may
// be cut short, and a line reaches the file only when the writer's buffer fills.
inline std::vector<JournalEntry> readJournalSoFar(const std::string& path) {
  std::vector<JournalEntry> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (in.eof()) break;  // no newline after it: not complete yet
    if (!line.empty()) entries.push_back(parseJournalLine(line));
  }
  return entries;
}
