// KDSETLED sets the lights of a virtual console alone; the console's lock state, which
// typing depends on, is never touched. KDSETLED with 0xFF hands the lights back to it.
#include "console_lights.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sstream>

namespace host::leds {
namespace {

// Bits beyond the three lights make the kernel show the lock state again; writeLights() sends only
// 0 to 7.
constexpr unsigned long followLockState = 0xFF;

// `leds` is set only on success. The request fails on a terminal that is no virtual console, which
// openConsoleLights() uses as its test.
bool consoleLeds(int fd, unsigned char& leds) {
  char value = 0;
  if (ioctl(fd, KDGETLED, &value) != 0) return false;
  leds = static_cast<unsigned char>(value);
  return true;
}

bool setConsoleLeds(int fd, unsigned long leds) {
  return ioctl(fd, KDSETLED, leds) == 0;
}

std::string terminalName(int fd) {
  char name[256] = {};
  if (ttyname_r(fd, name, sizeof name) != 0) return "/dev/tty";
  return name;
}

// Owns the descriptor. The mutex guards the three flags and the ioctls together, so a write and a
// restore on different threads cannot interleave.
class ConsoleLights final : public RealLights {
 public:
  ConsoleLights(int fd, std::string tty, unsigned char leds)
      : fd_(fd), tty_(std::move(tty)), savedLeds_(leds) {}
  ~ConsoleLights() override {
    std::string message;
    // Does nothing if the lights were already handed back. It must come before the close, and its
    // message has no reader here.
    restore(message);
    close(fd_);
  }

  const char* name() const override { return "console"; }

  bool readLights(dv::LightState& out) override {
    std::lock_guard guard(lock_);
    unsigned char leds = 0;
    if (!consoleLeds(fd_, leds)) return false;
    out = dv::LightState{(leds & LED_CAP) != 0, (leds & LED_SCR) != 0, (leds & LED_NUM) != 0};
    return true;
  }

  bool writeLights(const dv::LightState& lights) override {
    std::lock_guard guard(lock_);
    // A late write would take the lights away from the lock state again, with nothing left to hand
    // them back.
    if (restored_) return false;
    // With LED_SCR 1, LED_NUM 2 and LED_CAP 4, caps and num together give 6.
    const unsigned long leds =
        (lights.caps ? LED_CAP : 0) | (lights.scroll ? LED_SCR : 0) | (lights.num ? LED_NUM : 0);
    // Set before the request, so that even a failed attempt is followed by a hand-back.
    written_ = true;
    return setConsoleLeds(fd_, leds);
  }

  // Lights it never set are left alone: another process may drive them.
  bool restore(std::string& message) override {
    std::lock_guard guard(lock_);
    // Later calls repeat the first result, without a message and without touching the console.
    if (restored_) return restoredClean_;
    restored_ = true;
    restoredClean_ = !written_ || setConsoleLeds(fd_, followLockState);
    if (!restoredClean_)
      message = "cannot hand the lights of " + tty_ + " back: " + std::strerror(errno);
    return restoredClean_;
  }

  // restoreConsoleLights() parses this text and needs its tty line; the leds line is not used
  // there. No lock is taken, as both members are const.
  std::string savedState() const override {
    std::ostringstream out;
    out << "backend console\ntty " << tty_ << "\nleds " << unsigned{savedLeds_} << "\n";
    return out.str();
  }

  std::string keyboard() const override {
    // "/dev/tty3" becomes "console-tty3". Without a slash rfind gives npos, and adding 1 wraps to
    // 0, so the whole name is kept.
    std::string name = "console-" + tty_.substr(tty_.rfind('/') + 1);
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    return name;
  }

  std::unique_ptr<RealLights> openAgain(std::string& error) const override {
    return openConsoleLights(error);
  }

 private:
  std::mutex lock_;
  const int fd_;
  const std::string tty_;
  const unsigned char savedLeds_;
  bool written_ = false;
  bool restored_ = false;
  bool restoredClean_ = true;
};

}  // namespace

std::unique_ptr<RealLights> openConsoleLights(std::string& error) {
  // O_CLOEXEC keeps the descriptor out of programs that are started later.
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "no controlling terminal";
    return nullptr;
  }
  unsigned char leds = 0;
  if (!consoleLeds(fd, leds)) {
    error = "the terminal is not a text console";
    // No ConsoleLights owns the descriptor yet, so it is closed here.
    close(fd);
    return nullptr;
  }
  return std::make_unique<ConsoleLights>(fd, terminalName(fd), leds);
}

// Works from the saved text alone, without the object that wrote it. It therefore cannot know
// whether the lights were ever set, and hands them back in any case.
bool restoreConsoleLights(const std::string& savedState, std::string& message) {
  std::istringstream lines(savedState);
  std::string line, tty;
  while (std::getline(lines, line)) {
    // The 4 skips "tty "; if there are several such lines, the last one counts.
    if (line.rfind("tty ", 0) == 0) tty = line.substr(4);
  }
  // Also catches a text without a tty line, which leaves the name empty. Nothing outside /dev/ is
  // opened.
  if (tty.rfind("/dev/", 0) != 0) {
    message = "the saved keyboard lights state is damaged";
    return false;
  }
  const int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    message = "cannot open " + tty + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = setConsoleLeds(fd, followLockState);
  // errno is read before close(), which could change it.
  if (!ok) message = "cannot hand the lights of " + tty + " back: " + std::strerror(errno);
  close(fd);
  return ok;
}

}  // namespace host::leds
