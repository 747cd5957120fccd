#pragma once
// A depth-first walk over a folder tree that reports each matching file and
// each folder it enters through callbacks. It can be aborted from another
// thread; folders reached twice (through symbolic links) are searched once.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

namespace pictaro {

// What kind of entry a file is, as flags. On Linux: a regular file is
// "archive" (and "read-only" when its owner cannot write it); a fifo, socket
// or device is "system"; a folder is "directory"; "hidden" marks names that
// begin with a dot (which the search never reports).
enum TFileAttribute : unsigned {
  ffNormal = 1u << 0,
  ffArchive = 1u << 1,
  ffReadonly = 1u << 2,
  ffHidden = 1u << 3,
  ffSystem = 1u << 4,
  ffDirectory = 1u << 5,
};
using TFileAttributes = unsigned;
inline constexpr TFileAttributes kDefaultFileAttributes = ffNormal | ffArchive | ffReadonly | ffHidden | ffSystem;

struct TSearchRec {
  std::string Name;
  std::uint64_t Size = 0;
  std::time_t Time = 0;
  TFileAttributes Attr = 0;
};

class EFindFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileFinder {
 public:
  // folder: with a trailing "/".
  using TFoundEvent = std::function<void(FileFinder& sender, const std::string& folder, const TSearchRec& info)>;
  using TNewFolderEvent = std::function<void(FileFinder& sender, const std::string& folder, bool& IgnoreFolder)>;

  TFileAttributes Attributes = kDefaultFileAttributes;
  bool Subfolders = true;
  TFoundEvent OnFound;
  TNewFolderEvent OnNewFolder;

  // A mask without a folder part ("*.*", "photo", "*.jpg"); a folder part
  // throws "<text>\n\rInvalid filename specified".
  void SetFilename(const std::string& mask);
  const std::string& Filename() const { return filename_; }
  // An existing folder or empty (the current folder); anything else throws
  // "<full path>\n\rdirectory does not exists". A trailing "/" is dropped
  // unless the folder is the root.
  void SetLocation(const std::string& folder);
  const std::string& Location() const { return location_; }

  // Runs the search on the calling thread.
  void Execute();
  // Stops a running search before its next entry (any thread).
  void Abort() { abort_ = true; }
  bool Aborted() const { return abort_; }

  // The mask actually searched with: "*.*" for an empty name, the name when
  // it holds a dot, else the name + ".*".
  static std::string EffectiveMask(const std::string& filename);
  // Wildcard match ("*" any run, "?" one character), ignoring ASCII case; a
  // mask ending in ".*" also matches names without an extension.
  static bool MatchesMask(const std::string& mask, const std::string& name);

 private:
  std::string filename_ = "*.*";
  std::string location_;
  std::atomic<bool> abort_{false};
};

}  // namespace pictaro
