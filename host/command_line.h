// The command line of dormivue: which command, and the options it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/idle.h"
#include "commands/run.h"
#include "lights_option.h"

namespace CLI {
class Validator;
}

namespace host {

enum class Command {
  none,
  list,
  enable,
  disable,
  profile,
  record,
  run,
  leds,
  configure,
  settings,
  xscreensaverOptions,
  idle,
};
enum class ClockChoice { virtualTime, real };

struct ScreenSize {
  int32_t width = 1024;
  int32_t height = 768;
};

struct Options {
  Command command = Command::none;
  std::string profileApp = "Dormivue";
  std::string module;
  std::string output;  // empty: a dry run
  uint32_t seconds = 20;
  ScreenSize size;
  uint32_t fps = 25;
  uint32_t threads = 0;  // record --threads: compressing threads; 0: one per processor
  bool pacing = false;
  std::string desktop;
  ClockChoice clock = ClockChoice::virtualTime;
  std::optional<uint32_t> startTime;
  std::string trace;
  LightsKind leds = LightsKind::simulated;
  RunOptions run;
  IdleOptions idle;
  bool restoreLights = false;          // leds --restore
  std::vector<std::string> setValues;  // configure --set FIELD=VALUE ...
  std::string descriptionFile;         // xscreensaver-options --description
};

struct ParseResult {
  std::optional<Options> options;  // empty: exit with exitCode
  int exitCode = 0;
};

// Parses argv; help and errors are printed here (errors as one "dormivue: ..." line).
ParseResult parseCommandLine(int argc, char** argv);

// Decimal digits only, for the numeric options ("010" is ten, "0x10" is refused).
CLI::Validator decimalNumber();

// Sizes no module can serve; modules may narrow this further.
constexpr int32_t minimumScreenSide = 16;
constexpr int32_t maximumScreenSide = 16384;
constexpr int64_t maximumScreenPixels = int64_t{1} << 26;

// "WxH" with both sides in range; the error says what is wrong.
std::optional<ScreenSize> parseScreenSize(const std::string& text, std::string& error);

}  // namespace host
