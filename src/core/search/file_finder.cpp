/*
 * Walks a folder tree depth first for FileFinder. Execute resolves the start folder and hands a
 * Walker the effective mask. The Walker lists each folder in sorted order, reports matching
 * entries through OnFound, and then descends into the subfolders it collected. Each entry's kind
 * comes from stat, which follows links, and is turned into attribute flags that are tested against
 * the finder's Attributes. Folders are recognised by device and inode, so a tree reached again
 * through a link is searched only once. The shared abort flag is checked before every folder and
 * every entry.
 */
#include "core/search/file_finder.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "core/util/name_checks.h"

namespace pictaro {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

TFileAttributes AttributesOf(const std::string& name, const struct stat& st) {
  TFileAttributes a = 0;
  if (S_ISDIR(st.st_mode)) a |= ffDirectory;
  else if (S_ISREG(st.st_mode)) a |= ffArchive;
  else a |= ffSystem;  // fifo, socket, device: reading one could block or never end
  // Only the owner's write bit decides read-only; group and other write bits are not looked at.
  if (!(st.st_mode & S_IWUSR)) a |= ffReadonly;
  if (!name.empty() && name[0] == '.') a |= ffHidden;
  return a;
}

// An entry is chosen when it shares a flag other than ffNormal with `wanted`. The default
// attributes lack ffDirectory, so a folder, which carries only ffDirectory, is not reported. A
// read-only regular file (ffArchive|ffReadonly) is reported.
bool Selected(TFileAttributes attr, TFileAttributes wanted) {
  if (attr == 0) return (wanted & ffNormal) != 0;
  return (attr & wanted & ~static_cast<TFileAttributes>(ffNormal)) != 0;
}

// The names in a folder, sorted so that the order does not depend on the
// file system's hash order; empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;  // unreadable folder: nothing to report, as an empty one
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

class Walker {
 public:
  Walker(FileFinder& finder, const std::atomic<bool>& abort, std::string mask)
      : finder_(finder), abort_(abort), mask_(std::move(mask)) {}

  void Search(const std::string& folder) {
    if (abort_) return;
    struct stat st {};
    // stat follows links, so the key is the folder a link points to. A failed stat or a key
    // already seen ends this branch.
    if (::stat(folder.c_str(), &st) != 0 || !seen_.insert({st.st_dev, st.st_ino}).second) return;
    bool ignore = false;
    if (finder_.OnNewFolder) finder_.OnNewFolder(finder_, folder, ignore);
    if (ignore) return;
    std::vector<std::string> subfolders;
    for (const std::string& name : ListFolder(folder)) {
      if (abort_) return;
      // Dot names are dropped before they are reported or descended into, so hidden files and
      // folders are never searched, whatever Attributes holds.
      if (name[0] == '.') continue;
      struct stat es {};
      if (::stat((folder + name).c_str(), &es) != 0) continue;  // dangling link: nothing to report
      TFileAttributes attr = AttributesOf(name, es);
      if (attr & ffDirectory) subfolders.push_back(name);
      if (FileFinder::MatchesMask(mask_, name) && Selected(attr, finder_.Attributes) && finder_.OnFound) {
        TSearchRec rec{name, static_cast<std::uint64_t>(es.st_size), es.st_mtime, attr};
        finder_.OnFound(finder_, folder, rec);
      }
    }
    // Every entry of this folder is reported before any subfolder is entered. `folder` ends in
    // "/", so each child path is built by plain concatenation.
    if (!finder_.Subfolders) return;
    for (const std::string& name : subfolders) {
      if (abort_) return;
      Search(folder + name + "/");
    }
  }

 private:
  FileFinder& finder_;
  const std::atomic<bool>& abort_;
  std::string mask_;
  std::set<FolderId> seen_;
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchFrom(std::string_view mask, std::string_view name) {
  // Iterative wildcard match with one backtracking point per "*".
  std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  // Example: mask "*.jpg" against "a.b.jpg". Each time the literal part fails, the star swallows
  // one more character from starN, until ".jpg" lines up with the end. Trailing stars are then
  // skipped, so "photo*" also takes "photo".
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && LowerAscii(mask[m]) == LowerAscii(name[n])))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

void FileFinder::SetFilename(const std::string& mask) {
  if (mask.find('/') != std::string::npos) throw EFindFileError(mask + "\n\rInvalid filename specified");
  filename_ = mask;
}

void FileFinder::SetLocation(const std::string& folder) {
  namespace fs = std::filesystem;
  std::string value = folder;
  if (!value.empty()) {
    std::error_code ec;
    std::string full = fs::absolute(value, ec).lexically_normal().string();
    if (ec || !fs::is_directory(full, ec)) {
      if (full.empty()) full = value;
      throw EFindFileError(full + "\n\rdirectory does not exists");
    }
  }
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  // The value is stored as given, not as the absolute path checked above. "photos/" becomes
  // "photos", while "/" stays as the root.
  location_ = value;
}

std::string FileFinder::EffectiveMask(const std::string& filename) {
  if (filename.empty()) return "*.*";
  if (filename.find('.') != std::string::npos) return filename;
  return filename + ".*";
}

bool FileFinder::MatchesMask(const std::string& mask, const std::string& name) {
  // Example: "photo.*" fails against "photo" here, because the mask needs a dot. Its part before
  // ".*" then matches the whole name.
  if (MatchFrom(mask, name)) return true;
  // "photo.*" and "*.*" also take names that have no extension at all.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
    return MatchFrom(std::string_view(mask).substr(0, mask.size() - 2), name);
  return false;
}

void FileFinder::Execute() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string start = location_.empty() ? fs::current_path(ec).string() : location_;
  start = fs::absolute(start, ec).lexically_normal().string();
  // Resetting the flag here means an Abort() made before Execute starts has no effect. One made
  // during the walk stops it at the next check.
  abort_ = false;
  Walker walker(*this, abort_, EffectiveMask(filename_));
  // The walker appends names directly to the folder path, so the start needs its trailing slash.
  walker.Search(WithTrailingSlash(start));
}

}  // namespace pictaro
