/*
 * Turns the command line and environment into one display target, taking the first request that
 * applies: window identifier, environment window, root, window size, full screen.
 */
#include "display/display_target.h"

#include <cerrno>
#include <cstdlib>

namespace host::display {

std::optional<uint64_t> parseWindowId(const std::string& text, std::string& error) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Checked by hand because strtoull would also accept leading spaces and a sign. Without the 0x
  // prefix the base is 10, so "010" means ten.
  const bool allDigits =
      !digits.empty() &&
      digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
  if (allDigits) {
    // strtoull reports overflow only through errno and does not clear it on success.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // X window identifiers have 29 bits.
    if (errno == 0 && value != 0 && value <= 0x1FFFFFFFull) return value;
  }
  error = "a window identifier is a number in decimal or 0x hex, not \"" + text + "\"";
  return std::nullopt;
}

std::optional<DisplayTarget> chooseTarget(const TargetRequest& request, std::string& error) {
  const bool fromEnvironment = request.windowId.empty() && request.environmentWindow != nullptr &&
                               *request.environmentWindow != '\0';
  if (!request.windowId.empty() || fromEnvironment) {
    const std::string text = fromEnvironment ? request.environmentWindow : request.windowId;
    const auto id = parseWindowId(text, error);
    if (!id) {
      if (fromEnvironment) error = "XSCREENSAVER_WINDOW: " + error;
      // A bad identifier ends the choice with an error instead of falling back to the next kind of
      // target. The prefix tells the user that the text came from the environment.
      return std::nullopt;
    }
    DisplayTarget target{TargetKind::foreignWindow};
    target.windowId = *id;
    return target;
  }
  if (request.root) return DisplayTarget{TargetKind::rootWindow};
  if (request.windowSize) {
    DisplayTarget target{TargetKind::window};
    target.width = request.windowSize->first;
    target.height = request.windowSize->second;
    return target;
  }
  return DisplayTarget{TargetKind::fullScreen};
}

}  // namespace host::display
