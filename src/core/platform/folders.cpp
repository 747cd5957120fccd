/*
 * Works out the program's folders from environment variables, the passwd database and
 * /proc/self/exe. HomeFolder feeds most of the other lookups. XdgPicturesDir reads the freedesktop
 * user-dirs file. SettingsFolder chooses between an override, a portable install and the XDG
 * config folder, and SettingsFile creates that folder when it is first needed. DataFile looks
 * beside the executable before the install prefix.
 */
#include "core/platform/folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_checks.h"
#include "base/file_error.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both give "".
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// XDG_PICTURES_DIR from user-dirs.dirs ("$HOME/Pictures" style values).
std::string XdgPicturesDir() {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + "/.config";
  std::string text;
  try {
    text = ReadWholeFile(config + "/user-dirs.dirs", 1 << 20);
  } catch (const FileError&) {
    return {};  // no user-dirs file: fall back to the usual names
  }
  std::string_view rest(text);
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!StartsWith(line, "XDG_PICTURES_DIR=")) continue;
    // 17 is the length of "XDG_PICTURES_DIR="; only the first matching line is used.
    std::string_view v = line.substr(17);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string value(v);
    // Expands the $HOME prefix; for example, with home /home/user, "$HOME/Pictures" becomes
    // "/home/user/Pictures".
    if (StartsWith(value, "$HOME")) value = HomeFolder() + value.substr(5);
    // An entry that points at the home folder itself counts as no pictures folder.
    if (value == HomeFolder() || value == HomeFolder() + "/") return {};  // disabled entry
    return value;
  }
  return {};
}

}  // namespace

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home.empty() ? "/" : home;
}

std::string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the executable link cannot be read, the current working folder stands in for the program
  // folder.
  if (ec || exe.empty()) return WithTrailingSlash(fs::current_path(ec).string());
  return WithTrailingSlash(exe.parent_path().string());
}

std::string UserPicturesFolder() {
  // Candidates are tried in order, and the first one that is an existing folder wins.
  for (const std::string& candidate : {XdgPicturesDir(), HomeFolder() + "/Pictures", HomeFolder() + "/Documents"})
    if (IsFolder(candidate)) return candidate;
  return HomeFolder();
}

std::string SettingsFolder() {
  std::string dir = Env("PICTARO_CONFIG_DIR");
  if (!dir.empty()) return WithTrailingSlash(dir);
  std::string portable = ProgramFolder() + "KSPictaro.ini";
  // The portable ini must exist and be writable; a read-only one falls through to the XDG
  // location.
  if (::access(portable.c_str(), W_OK) == 0) return ProgramFolder();
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + "/.config";
  return WithTrailingSlash(config) + "kestrelle-pictaro/";
}

std::string SettingsFile(const std::string& name) {
  std::string dir = SettingsFolder();
  if (!IsFolder(dir)) {
    std::error_code ec;
    // Uses the error_code overload so a failed create does not throw here; the chmod result is not
    // checked either.
    fs::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);  // settings may hold scrambled passwords
  }
  return dir + name;
}

std::string DataFile(const std::string& relative) {
  // Beside the executable (a build tree or a portable folder), then the data
  // folder of the prefix it is installed in, then the configured one.
  std::error_code ec;
  for (const std::string& candidate :
       {ProgramFolder() + relative, ProgramFolder() + "../share/kestrelle-pictaro/" + relative})
    if (fs::exists(candidate, ec)) return fs::path(candidate).lexically_normal().string();
  // This last fallback is returned without checking that the file exists.
  return WithTrailingSlash(PICTARO_DATA_INSTALL_DIR) + relative;
}

}  // namespace pictaro
