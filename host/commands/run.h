// `dormivue run`: a module on the display, in a window of its own or as an XScreenSaver
// hack in the window XScreenSaver gives it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace host {

struct Options;

struct RunOptions {
  std::optional<uint32_t> seconds;    // none: until stopped
  std::optional<std::string> window;  // --window WxH
  bool root = false;                  // -root
  std::string windowId;               // -window-id
  std::string leds = "auto";
  int nice = 10;                      // at least this nice value (--nice)
  std::vector<std::string> settings;  // --set FIELD=VALUE, stored before the run
  bool unsetMeansDefault = false;     // --unset-default: fields not set take their defaults
};

void addRunCommand(CLI::App& app, Options& options);

// XScreenSaver passes its options with one dash (-root, -window-id ID); the command line
// takes them as --root and --window-id.
std::vector<std::string> spellHackOptions(int argc, char** argv);

int runCommand(const Options& options);

}  // namespace host
