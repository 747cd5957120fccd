#include "base/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/file_error.h"
#include "base/flush_rule.h"
#include "base/path_parts.h"
#include "base/temp_files.h"

namespace pictaro {
namespace {

// The process umask, read without changing it: setting it to 0 and back
// would let a thread that creates a file at that moment (parallel runs
// write many) see 0, or leave 0 behind, and make world-writable files.
mode_t ProcessUmask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  static const mode_t once = [] {  // kernels without the Umask line: read once, under the static's lock
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return once;
}

mode_t DefaultMode(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  return 0666 & ~ProcessUmask();
}

}  // namespace

AtomicFile::AtomicFile(std::string target, std::optional<mode_t> mode)
    : target_(std::move(target)), mode_(mode ? *mode : DefaultMode(target_)) {
  // A dot-name keeps the half-written file out of sight of folder listings.
  // The name carries this process's mark, so that a later run can tell the
  // file of a killed writer (base/temp_files.h); a long name is cut so the
  // temporary name stays within the file system's limit.
  std::string pattern =
      FolderOf(target_) + "/." + NameOf(target_).substr(0, 180) + "." + TemporaryMark() + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  fd_ = ::mkstemp(buf.data());
  if (fd_ < 0) throw FileError::FromErrno(target_, errno);
  temp_.assign(buf.data());
  HoldTemporaryFile(temp_);
}

AtomicFile::~AtomicFile() {
  if (!done_) Discard();
}

void AtomicFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(target_, errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void AtomicFile::Commit() {
  int err = 0;
  if (::fchmod(fd_, mode_) != 0) err = errno;
  // A replacement is flushed before the rename; a new file maybe later (base/flush_rule.h).
  if (!err) err = FlushUnlessDeferred(fd_, target_);
  if (::close(fd_) != 0 && !err) err = errno;
  fd_ = -1;
  if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err) ::unlink(temp_.c_str());
  ReleaseTemporaryFile(temp_);
  done_ = true;
  if (err) throw FileError::FromErrno(target_, err);
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    ReleaseTemporaryFile(temp_);
  }
  done_ = true;
}

void WriteFileAtomically(const std::string& target, std::string_view data, std::optional<mode_t> mode) {
  AtomicFile file(target, mode);
  file.Write(data);
  file.Commit();
}

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError::FromErrno(path, errno);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw FileError::FromErrno(path, err);
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      throw FileError(path, "file too large");
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace pictaro

namespace pictaro {

void CopyFileAtomically(const std::string& source, const std::string& target) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw FileError::FromErrno(source, errno);
  struct stat st {};
  ::fstat(in, &st);
  try {
    AtomicFile out(target, st.st_mode & 07777);
    std::vector<char> buf(1 << 20);
    for (;;) {
      ssize_t n = ::read(in, buf.data(), buf.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError::FromErrno(source, errno);
      }
      if (n == 0) break;
      out.Write(buf.data(), static_cast<std::size_t>(n));
    }
    out.Commit();
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // File systems without the no-replace flag: a hard link fails when the name exists.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace pictaro
