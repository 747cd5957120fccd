#pragma once
// Writing a file so that it is either completely replaced or left as it was:
// the data goes to a temporary file in the target's folder, which is renamed
// over the target only when everything was written. When it is flushed to
// disk is said in base/flush_rule.h.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pictaro {

class AtomicFile {
 public:
  // Creates the temporary file beside `target`. `mode` is the permission of
  // the finished file; without one, an existing target's permission is kept,
  // else 0666 less the umask. Throws FileError when the folder is not writable.
  explicit AtomicFile(std::string target, std::optional<mode_t> mode = std::nullopt);
  ~AtomicFile();  // removes the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& TempPath() const { return temp_; }
  const std::string& Target() const { return target_; }

  // Appends bytes; throws FileError (naming the target) on a short write.
  void Write(const void* data, std::size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }

  // Flushes (base/flush_rule.h), closes and renames over the target. Throws FileError on failure,
  // in which case the target is unchanged and the temporary file is removed.
  void Commit();
  // Drops the temporary file; the target is unchanged.
  void Discard();

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  mode_t mode_ = 0644;
  bool done_ = false;
};

// Replaces `target` with `data` atomically. Throws FileError.
void WriteFileAtomically(const std::string& target, std::string_view data,
                         std::optional<mode_t> mode = std::nullopt);

// Reads a whole file. Throws FileError when it cannot be opened or read.
// Refuses files larger than `limit` bytes.
std::string ReadWholeFile(const std::string& path, std::size_t limit = std::size_t(1) << 30);

}  // namespace pictaro

namespace pictaro {

// Copies `source` to `target` through a temporary file in the target's
// folder, so an existing target stays intact until the copy is complete.
// The copy gets the source's permissions. Throws FileError.
void CopyFileAtomically(const std::string& source, const std::string& target);

// Renames `from` to `to` only when `to` does not exist (atomically where the
// file system allows). Returns 0 or the errno value (EEXIST when `to` exists).
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace pictaro
