/*
 * Builds a module's XML option file as one string, walking its settings table in order. controlFor
 * picks a builder by the field's kind; the builders share argOf for the option text, and
 * labelOfField with escaped for what the user reads. Titles and descriptions are escaped here too,
 * so callers pass plain text.
 */
#include "xscreensaver_options.h"

#include <cctype>
#include <cstring>

namespace host {
namespace {

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The field name goes in unescaped, here and in the ids, so it must hold no XML markup characters.
std::string argOf(const DvSettingsField& field, const std::string& value) {
  return std::string("--") + field.name + " " + value;
}

std::string numberControl(const DvSettingsField& field) {
  const bool speed = std::strcmp(field.name, "speed") == 0;
  // XScreenSaver puts the chosen number in place of the percent sign.
  std::string xml = std::string("  <number id=\"") + field.name + "\" type=\"" +
                    (speed ? "slider" : "spinbutton") + "\" arg=\"" + argOf(field, "%") +
                    "\"\n          _label=\"" + escaped(labelOfField(field.name)) + "\"";
  if (speed) xml += " _low-label=\"Slow\" _high-label=\"Fast\"";
  return xml + "\n          low=\"" + std::to_string(field.low) + "\" high=\"" +
         std::to_string(field.high) + "\" default=\"" + std::to_string(field.defaultValue) +
         "\"/>\n";
}

std::string flagControl(const DvSettingsField& field) {
  // Only the departure from the default passes an option: a flag that starts on sends 0 when
  // unset, one that starts off sends 1 when set.
  const std::string change = field.defaultValue != 0 ? "arg-unset=\"" + argOf(field, "0")
                                                     : "arg-set=\"" + argOf(field, "1");
  return std::string("  <boolean id=\"") + field.name + "\" _label=\"" +
         escaped(labelOfField(field.name)) + "\" " + change + "\"/>\n";
}

// The default entry passes nothing; XScreenSaver shows it when no entry's option is on
// the command line. A list has no label of its own there, so each entry names the field.
std::string listControl(const DvSettingsField& field) {
  std::string xml = std::string("  <select id=\"") + field.name + "\">\n";
  const std::string label = labelOfField(field.name) + ": ";
  for (ULONG i = 0; i < field.entryCount; ++i) {
    xml += std::string("    <option id=\"") + field.name + std::to_string(i) + "\" _label=\"" +
           escaped(label + field.entries[i]) + "\"";
    // The value passed is the entry's index, so with default 3 of five entries, 0, 1, 2 and 4
    // carry an option.
    if (static_cast<LONG>(i) != field.defaultValue) {
      xml += " arg-set=\"" + argOf(field, std::to_string(i)) + "\"";
    }
    xml += "/>\n";
  }
  return xml + "  </select>\n";
}

std::string controlFor(const DvSettingsField& field) {
  // An empty string means no control, so the caller appends the result untested.
  if (std::strcmp(field.name, "enabled") == 0) return "";
  switch (field.kind) {
    case DV_FIELD_NUMBER:
      return numberControl(field);
    case DV_FIELD_FLAG:
      return flagControl(field);
    case DV_FIELD_LIST:
      return listControl(field);
    case DV_FIELD_VERSION:
      break;
  }
  return "";
}

}  // namespace

std::string labelOfField(const char* name) {
  std::string label;
  for (const char* p = name; *p != '\0'; ++p) {
    // toupper and its kin are undefined for a negative char, hence the unsigned cast.
    const auto c = static_cast<unsigned char>(*p);
    if (label.empty()) {
      label += static_cast<char>(std::toupper(c));
    } else if (std::isupper(c)) {
      // Each later capital starts a word of its own, so "showFPS" would become "Show f p s".
      label += ' ';
      label += static_cast<char>(std::tolower(c));
    } else {
      label += static_cast<char>(c);
    }
  }
  return label;
}

std::string xscreensaverOptions(const std::string& programName, const std::string& title,
                                const DvSettingsTable& table, const std::string& description) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<screensaver name=\"" +
                    escaped(programName) + "\" _label=\"" + escaped(title) +
                    "\">\n\n  <command arg=\"--root\"/>\n\n";
  for (ULONG i = 0; i < table.fieldCount; ++i) xml += controlFor(table.fields[i]);
  // Trailing blanks and newlines are cut so that exactly one empty line precedes the closing
  // sentence; a description of nothing else counts as empty.
  const size_t end = description.find_last_not_of(" \n");
  const std::string text = end == std::string::npos ? "" : description.substr(0, end + 1) + "\n\n";
  return xml + "\n  <_description>\n" + escaped(text) + escaped(title) +
         ", a Dormivue screen-saver module.\n  </_description>\n</screensaver>\n";
}

}  // namespace host
