/*
 * Reads a journal into one JournalLine per non-empty line, using a small parser for flat objects.
 * Malformed text ends a line's parse without an error and keeps the fields read so far; a file
 * that cannot be opened gives an empty list.
 */
#include "journal_lines.h"

#include <fstream>

namespace dvtest {
namespace {

// Expects i on the opening quote and leaves it past the closing one. A backslash is dropped and
// the character after it kept as it stands.
std::string quoted(const std::string& line, size_t& i) {
  std::string text;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    text += line[i];
  }
  ++i;
  return text;
}

JournalLine parseLine(const std::string& line) {
  JournalLine parsed;
  size_t i = line.find('{');
  if (i == std::string::npos) return parsed;
  ++i;
  while (i < line.size() && line[i] != '}') {
    while (i < line.size() && (line[i] == ',' || line[i] == ' ')) ++i;
    if (i >= line.size() || line[i] != '"') break;
    const std::string key = quoted(line, i);
    if (i >= line.size() || line[i] != ':') break;
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      value = quoted(line, i);
    } else {
      while (i < line.size() && line[i] != ',' && line[i] != '}') value += line[i++];
    }
    parsed.fields[key] = value;
  }
  return parsed;
}

}  // namespace

std::vector<JournalLine> readJournal(const std::string& path) {
  std::vector<JournalLine> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(parseLine(line));
  }
  return lines;
}

}  // namespace dvtest
