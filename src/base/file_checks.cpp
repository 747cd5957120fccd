/*
 * Every test uses the error_code overloads and answers false on error instead of throwing.
 */
#include "base/file_checks.h"

#include <filesystem>
#include <system_error>

namespace pictaro {

namespace fs = std::filesystem;

bool PathExists(const std::string& path) {
  std::error_code ec;
  // symlink_status examines the link itself, so a dangling link counts as existing.
  return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace pictaro
