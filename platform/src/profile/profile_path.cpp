/*
 * Works out the default profile path and creates the folders for it. Both entry points build on
 * configHome and read the environment afresh at each call, so the second recognises a default path
 * by composing it again.
 */
#include "profile/profile_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dv::profile {
namespace {

constexpr const char* folderName = "dormivue";
constexpr const char* fileName = "user-profile.db";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Relative values are ignored, as for any XDG base directory.
std::string configHome() {
  const std::string xdg = environment("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  std::string home = environment("HOME");
  // An unset and an empty HOME are alike here: the password database is asked next.
  if (home.empty()) {
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) home = entry->pw_dir;
  }
  if (home.empty()) return {};
  return home + "/.config";
}

bool makeFolder(const std::string& folder, std::string& error) {
  // An existing folder counts as success and keeps its mode; 0700 applies only to a new one.
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  error = "cannot create the folder " + folder + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::string defaultProfilePath() {
  const std::string userIni = environment("USER_INI");
  if (!userIni.empty()) return userIni;
  const std::string config = configHome();
  if (config.empty()) return {};
  return config + "/" + folderName + "/" + fileName;
}

bool makeDefaultProfileFolder(const std::string& file, std::string& error) {
  const std::string config = configHome();
  if (config.empty() || file != config + "/" + folderName + "/" + fileName) return true;
  // The order matters: mkdir makes one level only, so the parent must come first.
  return makeFolder(config, error) && makeFolder(config + "/" + folderName, error);
}

}  // namespace dv::profile
