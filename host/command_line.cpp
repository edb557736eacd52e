/*
 * Turns the program's arguments into an Options value, or into an exit code once the message has
 * been printed. parseCommandLine builds a CLI11 app whose options are bound to the fields of one
 * Options object, so a parse fills them directly, and the callback of the command given sets
 * options.command. Some values of the record command are first kept as text in RecordTexts;
 * finishRecordOptions converts them and tests combinations after the parse has succeeded. The
 * bound objects must therefore outlive the parse, and the whole command set must be added before
 * it.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <iostream>

#include "exit_codes.h"
#include "output_file.h"

namespace host {
namespace {

// For the messages only. The same names stand in isCommandName, so a new command goes into both
// lists and into parseCommandLine.
constexpr const char* commandNames =
    "list, enable, disable, profile, record, run, idle, configure, settings, leds, "
    "xscreensaver-options";

// The match is exact, so "List" is not a command.
bool isCommandName(std::string_view word) {
  constexpr std::string_view names[] = {"list",
                                        "enable",
                                        "disable",
                                        "profile",
                                        "record",
                                        "run",
                                        "idle",
                                        "configure",
                                        "settings",
                                        "leds",
                                        "xscreensaver-options"};
  return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

// The whole text must be the number: "768" gives 768, while "768px", " 768", an empty text and a
// number too large for 32 bits give nothing. A minus sign is read; the range is left to
// parseScreenSize.
std::optional<int32_t> parseSide(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// CLI11 lists them last first; a user wants them in the order typed.
std::vector<std::string> unexpectedArguments(const CLI::App& app) {
  std::vector<std::string> words = app.remaining();
  // The app's own remaining() leaves out words that stand after a command, since those stay with
  // the subcommand that was parsing them.
  for (const CLI::App* sub : app.get_subcommands()) {
    const std::vector<std::string> more = sub->remaining();
    words.insert(words.end(), more.begin(), more.end());
  }
  return words;
}

// The app and its subcommands bind the same field, so the option may stand before or after the
// command. capture_default_str() takes the help's default from the field as it is at this call,
// before any parsing.
void addProfileApp(CLI::App& command, Options& options) {
  command
      .add_option("--profile-app", options.profileApp,
                  "application name of the settings records in the user profile")
      ->capture_default_str();
}

// The initial values are the defaults of the record command, and the help shows them.
struct RecordTexts {
  std::string size = "1024x768";
  std::string clock = "virtual";
  std::string leds = "simulated";
  // No default: finishRecordOptions has to tell a time that was given from none, because one given
  // with the real clock is refused.
  std::optional<uint32_t> startTime;
};

void addRecord(CLI::App& app, Options& options, RecordTexts& texts) {
  CLI::App* record = app.add_subcommand("record", "run a module headless and record it");
  addProfileApp(*record, options);
  record->add_option("MODULE", options.module, "module name, or a module file's path")->required();
  record->add_option("-o,--output", options.output,
                     "FILE.gif (animated) or FILE.png (the last frame); none: a dry run");
  // decimalNumber() runs before the range check, so "010" is tested and stored as ten. The upper
  // end is one day, 24 * 3600 = 86400 seconds.
  record->add_option("--seconds", options.seconds, "length of the recording")
      ->transform(decimalNumber())
      ->check(CLI::Range(1u, 86400u))
      ->capture_default_str();
  record->add_option("--size", texts.size, "screen size WxH")->capture_default_str();
  record->add_option("--fps", options.fps, "frames per second")
      ->transform(decimalNumber())
      ->check(CLI::Range(1u, 100u))
      ->capture_default_str();
  record
      ->add_option("--threads", options.threads,
                   "threads that compress the GIF's frames (default: one per processor; "
                   "the file is the same for any number)")
      ->transform(decimalNumber())
      ->check(CLI::Range(1u, 256u));
  record->add_flag("--pacing", options.pacing, "ask the module for its pacing thread");
  record->add_option("--desktop", options.desktop, "PNG picture under the saver window");
  // IsMember compares exactly, so past this point the text is "virtual" or "real" and
  // finishRecordOptions need test for only one of them.
  record->add_option("--clock", texts.clock, "virtual or real")
      ->check(CLI::IsMember({"virtual", "real"}))
      ->capture_default_str();
  // No range check is needed: CLI11 refuses a number that does not fit the 32-bit field.
  record
      ->add_option("--start-time", texts.startTime,
                   "milliseconds on the virtual clock at its start (repeats a run exactly)")
      ->transform(decimalNumber());
  record->add_option("--trace", options.trace, "write the journal of platform calls to FILE");
  record->add_option("--leds", texts.leds, "keyboard lights: simulated, x11, console or auto")
      ->check(CLI::IsMember({"simulated", "x11", "console", "auto"}))
      ->capture_default_str();
  // Runs inside app.parse() when this command was given; parseCommandLine then tests
  // options.command to see whether the record texts need finishing.
  record->callback([&options] { options.command = Command::record; });
}

void addModuleCommand(CLI::App& app, const char* name, const char* description, Command command,
                      Options& options) {
  CLI::App* sub = app.add_subcommand(name, description);
  addProfileApp(*sub, options);
  sub->add_option("MODULE", options.module, "module name, or a module file's path")->required();
  // The callback runs after this function has returned, so command is captured by value. options
  // refers to the caller's object, which is still there.
  sub->callback([&options, command] { options.command = command; });
}

// Takes no MODULE, so a word after such a command is left over and ends in the "unexpected
// arguments" message.
void addPlainCommand(CLI::App& app, const char* name, const char* description, Command command,
                     Options& options) {
  CLI::App* sub = app.add_subcommand(name, description);
  addProfileApp(*sub, options);
  sub->callback([&options, command] { options.command = command; });
}

void addConfigure(CLI::App& app, Options& options) {
  CLI::App* configure =
      app.add_subcommand("configure", "the module's settings dialog, or --set from a terminal");
  addProfileApp(*configure, options);
  configure->add_option("MODULE", options.module, "module name, or a module file's path")
      ->required();
  configure->add_option("--set", options.setValues,
                        "FIELD=VALUE ... typed into the dialog, then OK (fields as `profile` "
                        "shows them)");
  configure->callback([&options] { options.command = Command::configure; });
}

void addLeds(CLI::App& app, Options& options) {
  CLI::App* leds = app.add_subcommand("leds", "the real keyboard lights as they are now");
  // Taken as by every command, so that a script may pass it to each; the lights keep
  // no settings.
  addProfileApp(*leds, options);
  leds->add_flag("--restore", options.restoreLights,
                 "put back the lights that a killed run left changed");
  leds->callback([&options] { options.command = Command::leds; });
}

// Values that CLI11 takes as text and that need our own checks.
bool finishRecordOptions(const RecordTexts& texts, Options& options, std::string& error) {
  const auto size = parseScreenSize(texts.size, error);
  if (!size) return false;
  options.size = *size;
  options.clock = texts.clock == "real" ? ClockChoice::real : ClockChoice::virtualTime;
  // The option's check has already limited the names; value_or gives the simulated lights for a
  // name that lightsKindFromName does not know.
  options.leds = lightsKindFromName(texts.leds).value_or(LightsKind::simulated);
  options.startTime = texts.startTime;
  if (options.startTime && options.clock == ClockChoice::real) {
    error = "--start-time sets the virtual clock; it does not go with --clock real";
    return false;
  }
  // Compared only when both are given: an empty output means a dry run, and an empty trace means
  // that no journal was asked for.
  if (!options.trace.empty() && !options.output.empty() &&
      namesSameFile(options.trace, options.output)) {
    error = "the picture and the journal cannot be the same file";
    return false;
  }
  return true;
}

}  // namespace

// CLI11 passes the argument's text by reference and takes a non-empty result as the error. Used as
// a transform, the validator also changes the text that later checks and the conversion see.
// Signs, spaces and forms such as "0x10" are refused.
CLI::Validator decimalNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
          return c >= '0' && c <= '9';
        });
        if (!digits) return "wants a whole number in decimal digits, not \"" + text + "\"";
        // CLI11 reads a leading zero as octal.
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        return {};
      },
      "DECIMAL");
}

// Tests the form, then each side, then the area, so the message names the first rule broken. An
// empty result comes with error set; on success error is left alone.
std::optional<ScreenSize> parseScreenSize(const std::string& text, std::string& error) {
  // Splits at the first x only: "1024x768x2" leaves "768x2" for the height, which parseSide
  // refuses. Without an x both sides stay empty and fail the same test.
  const size_t x = text.find_first_of("xX");
  const auto width =
      x == std::string::npos ? std::nullopt : parseSide(std::string_view(text).substr(0, x));
  const auto height =
      x == std::string::npos ? std::nullopt : parseSide(std::string_view(text).substr(x + 1));
  if (!width || !height) {
    error = "--size wants WIDTHxHEIGHT in pels, e.g. 1024x768, not \"" + text + "\"";
    return std::nullopt;
  }
  const auto inRange = [](int32_t side) {
    return side >= minimumScreenSide && side <= maximumScreenSide;
  };
  if (!inRange(*width) || !inRange(*height)) {
    error = "a module cannot serve a " + text + " screen: each side must be " +
            std::to_string(minimumScreenSide) + " to " + std::to_string(maximumScreenSide) +
            " pels";
    return std::nullopt;
  }
  // Widened before multiplying, as two 32-bit sides can overflow 32 bits: 65536 * 65536 is
  // 4294967296.
  if (int64_t{*width} * *height > maximumScreenPixels) {
    error = "a module cannot serve a " + text + " screen: at most " +
            std::to_string(maximumScreenPixels) + " pels in all";
    return std::nullopt;
  }
  return ScreenSize{*width, *height};
}

ParseResult parseCommandLine(int argc, char** argv) {
  // Declared before the app, which keeps references to both, so they are destroyed after it.
  Options options;
  RecordTexts texts;
  CLI::App app("Runs and records screen-saver modules.", "dormivue");
  // Exactly one command must be given.
  app.require_subcommand(1);
  // Also before the command, as in "dormivue --profile-app NAME list".
  addProfileApp(app, options);
  addPlainCommand(app, "list", "modules found, their titles and enabled state", Command::list,
                  options);
  addModuleCommand(app, "enable", "mark a module enabled", Command::enable, options);
  addModuleCommand(app, "disable", "mark a module disabled", Command::disable, options);
  addPlainCommand(app, "profile", "the stored settings records, decoded", Command::profile,
                  options);
  addRecord(app, options, texts);
  addRunCommand(app, options);
  addIdleCommand(app, options);
  addConfigure(app, options);
  addPlainCommand(app, "settings",
                  "a window to choose, preview and configure the modules and set the idle "
                  "times",
                  Command::settings, options);
  addLeds(app, options);
  addModuleCommand(app, "xscreensaver-options",
                   "print the option file of XScreenSaver's settings window for the module",
                   Command::xscreensaverOptions, options);
  // get_subcommand throws for a name not yet added, so this has to follow the call that adds the
  // command.
  app.get_subcommand("xscreensaver-options")
      ->add_option("--description", options.descriptionFile,
                   "plain-text FILE: what the module shows and what its settings do");
  // Comes before anything reads argv[1], and gives a message that lists the commands in place of
  // CLI11's own.
  if (argc < 2) {
    std::cerr << "dormivue: say which command: " << commandNames << " (--help says more)\n";
    return {std::nullopt, exitUsage};
  }
  // Looks at the first word only. One that starts with a dash, as in "--profile-app NAME list",
  // goes to CLI11, which finds the command itself.
  if (argv[1][0] != '-' && !isCommandName(argv[1])) {
    std::cerr << "dormivue: unknown command " << argv[1] << " (the commands: " << commandNames
              << ")\n";
    return {std::nullopt, exitUsage};
  }
  try {
    // The help requests and ExtrasError derive from ParseError, so their handlers must stand
    // before its handler or they would never run.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help is not a failure: app.exit() prints the text and returns the code to end with.
    return {std::nullopt, app.exit(e)};
  } catch (const CLI::CallForAllHelp& e) {
    return {std::nullopt, app.exit(e)};
  } catch (const CLI::ExtrasError&) {
    std::cerr << "dormivue: unexpected arguments: " << joined(unexpectedArguments(app)) << "\n";
    return {std::nullopt, exitUsage};
  } catch (const CLI::ParseError& e) {
    std::cerr << "dormivue: " << e.what() << "\n";
    return {std::nullopt, exitUsage};
  }
  // Only after the parse is the command known and the text filled in. Other commands skip this, as
  // they do not use RecordTexts.
  if (options.command == Command::record) {
    std::string error;
    if (!finishRecordOptions(texts, options, error)) {
      std::cerr << "dormivue: " << error << "\n";
      return {std::nullopt, exitUsage};
    }
  }
  return {options, exitSuccess};
}

}  // namespace host
