// A headless sway of one test program's own, with outputs of the sizes a test asks
// for: a wlroots compositor that offers layer surfaces, screen copies and virtual input
// devices, on no hardware (headless backend, pixman renderer, no input devices).
//
// sway refuses to run as root: a test run as root gets a compositor that runs as
// nobody, and so must every client of it (the program under test, grim, swaymsg, wtype).
// clientUser() says whom; runClient() runs a helper program as that user. Everything
// lives in a folder of the fixture's own (mkdtemp): the config, the compositor's runtime
// folder (0700, owned by the client user), a folder for the clients' files, screenshots.
//
//   dvtest::SwayServer sway({{800, 600}, {1280, 720}});
//   if (!sway.missing().empty()) GTEST_SKIP() << sway.missing();
//   ASSERT_TRUE(sway.error().empty()) << sway.error();
//   ... start the program with sway.clientEnvironment(), as sway.clientUser() ...
//   const auto shot = sway.screenshot(sway.outputs()[1]);
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xvfb_server.h"

namespace dvtest {

class SwayServer {
 public:
  // The colour (0x00RRGGBB) that sway paints every output with where no client shows.
  static constexpr uint32_t background = 0x4060A0;

  // What sway writes to its log: its errors, or also how it handled each request.
  enum class Log { errors, debug };

  // Starts sway with one output of each size (named HEADLESS-1, HEADLESS-2, ... in this
  // order, laid out left to right) and waits until each shows the background. On
  // failure error() says why; missing() names the programs that are not installed
  // (sway, swaymsg, swaybg, grim), and a test then skips rather than fails.
  explicit SwayServer(const std::vector<std::pair<int, int>>& outputSizes, Log log = Log::errors);
  ~SwayServer();
  SwayServer(const SwayServer&) = delete;
  SwayServer& operator=(const SwayServer&) = delete;

  const std::string& missing() const { return missing_; }
  const std::string& error() const { return error_; }
  // The user that sway and its clients run as: nobody when the test runs as root.
  uid_t clientUser() const { return clientUid_; }
  gid_t clientGroup() const { return clientGid_; }
  pid_t pid() const { return pid_; }

  // WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK for a client, and an empty DISPLAY.
  std::map<std::string, std::string> clientEnvironment() const;
  // A folder owned by the client user, for what a client writes (its profile, a trace).
  const std::string& clientFolder() const { return clientFolder_; }

  // The outputs that are enabled, in sway's order, and where each lies in its layout.
  struct Output {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;  // the current mode, in pels
    int height = 0;
  };
  std::vector<Output> outputs() const;
  std::optional<Output> output(const std::string& name) const;

  // A new output of that size, once it shows at that size; its name, or empty when sway
  // did not make it.
  std::string createOutput(int width, int height);
  // One sway command (as swaymsg takes it, e.g. "output HEADLESS-2 disable"); whether
  // sway carried it out.
  bool command(const std::string& line);
  // Runs a helper program as the client user with the client environment, waiting up to
  // `boundSeconds` (then killing it); its exit code, -1 when it did not end by itself.
  int runClient(const std::vector<std::string>& argv, int boundSeconds = 30) const;
  // What the output shows, taken with grim; none when grim fails.
  std::optional<Screenshot> screenshot(const std::string& output) const;

  // What sway has logged so far.
  std::string log() const;

  // Ends sway at once, as a crash would (SIGKILL); later calls find no compositor.
  void kill();

 private:
  bool start();
  bool waitForSockets();
  bool waitForBackground(const std::string& output);
  bool setMode(const std::string& output, int width, int height);
  int runClientTo(const std::vector<std::string>& argv, const std::string& outFile,
                  int boundSeconds) const;
  std::string swaymsgOutput(const std::vector<std::string>& args) const;
  void stop();

  std::string missing_;
  std::string error_;
  std::string folder_;
  std::string runtimeDir_;
  std::string clientFolder_;
  std::string waylandDisplay_;
  std::string swaySocket_;
  uid_t clientUid_ = 0;
  gid_t clientGid_ = 0;
  pid_t pid_ = -1;
  Log log_ = Log::errors;
};

// Reads a binary PPM (P6, 8 bits a sample), as grim writes it.
std::optional<Screenshot> readPpm(const std::string& path);

}  // namespace dvtest
