/*
 * Reads and changes the idle unit's state by running systemctl through runChild(), judging by the
 * exit code first and then by the first line of output.
 */
#include "settings/idle_service.h"

#include "settings/child_program.h"

namespace host {
namespace {

// Without a newline, find gives npos and substr takes the whole text.
std::string firstLine(const std::string& text) {
  const size_t end = text.find('\n');
  return text.substr(0, end);
}

bool noUserManager(const std::string& said) {
  return said.find("connect to bus") != std::string::npos ||
         said.find("XDG_RUNTIME_DIR") != std::string::npos;
}

}  // namespace

ServiceState queryIdleService() {
  const ChildOutput is = runChild({"systemctl", "--user", "is-enabled", idleServiceUnit});
  const std::string said = firstLine(is.output);
  // "enabled", "enabled-runtime", "linked", ... with 0; "disabled" with 1.
  if (is.exitCode == 0) return {ServiceState::Kind::enabled, {}};
  // The exit code was not 0, so the word itself has to tell "disabled" from a failure.
  if (said == "disabled") return {ServiceState::Kind::disabled, {}};
  if (noUserManager(said)) {
    return {ServiceState::Kind::unavailable, "no user systemd here (" + said + ")"};
  }
  // This is spawn()'s own message. It is tested before "No such file", because a missing systemctl
  // gives those words too and would be reported as a missing unit.
  if (said.starts_with("cannot start")) return {ServiceState::Kind::unavailable, said};
  if (said.find("No such file") != std::string::npos) {
    return {ServiceState::Kind::unavailable, std::string(idleServiceUnit) + " is not installed"};
  }
  return {ServiceState::Kind::unavailable, said.empty() ? "systemctl failed" : said};
}

bool setIdleService(bool enabled, std::string& error) {
  const ChildOutput set =
      runChild({"systemctl", "--user", enabled ? "enable" : "disable", idleServiceUnit});
  if (set.exitCode == 0) return true;
  const std::string said = firstLine(set.output);
  error = said.empty() ? "systemctl failed" : said;
  if (noUserManager(said)) error = "no user systemd here (" + said + ")";
  return false;
}

}  // namespace host
