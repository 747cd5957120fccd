/*
 * Turns arguments into the run's file list by walking folders with stat and readdir. Each folder's
 * images come sorted by name ahead of those of its subfolders, which follow depth-first in name
 * order. A set of device and inode pairs, shared across all arguments, lets each folder be entered
 * at most once.
 */
#include "core/batch/file_collect.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "core/util/name_checks.h"

namespace pictaro {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

void AddFolder(const std::string& folder, bool recurse, std::set<FolderId>& seen, TCollectResult& out) {
  struct stat st {};
  // The pair also catches a folder given twice or reached again through a link. A folder that
  // cannot be stat'ed is passed over without an error.
  if (::stat(folder.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    out.Errors.push_back(folder + ": " + std::strerror(errno));
    return;
  }
  std::vector<std::string> files, folders, skipped;
  while (dirent* e = ::readdir(dir)) {
    // Any dot name is skipped, which also keeps out "." and "..".
    if (e->d_name[0] == '.') continue;
    std::string path = WithTrailingSlash(folder) + e->d_name;
    struct stat es {};
    if (::stat(path.c_str(), &es) != 0) continue;  // a dangling link is no image
    if (S_ISDIR(es.st_mode)) folders.push_back(path);
    else if (S_ISREG(es.st_mode)) (MatchesExtensionList(path, kImageExtensionList) ? files : skipped).push_back(path);
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  std::sort(skipped.begin(), skipped.end());
  // Skipped files and images of this folder are appended before any subfolder is entered.
  out.Skipped.insert(out.Skipped.end(), skipped.begin(), skipped.end());
  std::sort(folders.begin(), folders.end());
  out.Files.insert(out.Files.end(), files.begin(), files.end());
  if (recurse)
    for (const auto& sub : folders) AddFolder(sub, recurse, seen, out);
}

}  // namespace

std::string SkippedWarning(const std::string& path) { return path + ": skipped: not a picture this program reads"; }

TCollectResult CollectImageFiles(const std::vector<std::string>& args, bool recurse, bool keepUnreadable) {
  TCollectResult out;
  std::set<FolderId> seen;
  for (const auto& arg : args) {
    struct stat st {};
    // With keepUnreadable, the argument keeps its place in Files.
    if (::stat(arg.c_str(), &st) != 0) {
      if (keepUnreadable) out.Files.push_back(arg);
      else out.Errors.push_back(arg + ": " + std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
      std::string folder = arg;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      AddFolder(folder, recurse, seen, out);
    } else {
      out.Files.push_back(arg);
    }
  }
  return out;
}

}  // namespace pictaro
