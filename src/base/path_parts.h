#pragma once
// The folder and name parts of a path as the file helpers need them: the
// folder without its trailing "/" ("." for a bare name, "/" at the root).
#include <string>

namespace pictaro {

inline std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

inline std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pictaro
