/*
 * A thread-local pointer names the run a thread writes for. AtomicFile::Commit calls
 * FlushUnlessDeferred, which either records the file's device with that run or fsyncs at once, and
 * SyncAll later issues one syncfs per recorded device. Disk calls go through a swappable
 * TFlushCalls object.
 */
#include "base/flush_rule.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_checks.h"
#include "base/path_parts.h"

namespace pictaro {
namespace {

TFlushCalls realCalls;
std::atomic<TFlushCalls*> currentCalls{&realCalls};
thread_local TDeferredFlush* threadRun = nullptr;

}  // namespace

int TFlushCalls::FlushFile(int fd, const std::string&) { return ::fsync(fd) == 0 ? 0 : errno; }

int TFlushCalls::SyncFileSystem(int fd, const std::string&) { return ::syncfs(fd) == 0 ? 0 : errno; }

TFlushCalls& FlushCalls() { return *currentCalls.load(); }

void SetFlushCalls(TFlushCalls* calls) { currentCalls.store(calls ? calls : &realCalls); }

TDeferredFlush::~TDeferredFlush() {
  for (auto& [dev, folder] : open_) ::close(folder.first);
}

bool TDeferredFlush::Note(int fd, const std::string& folder) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  std::lock_guard lock(mutex_);
  // Only the first file on a device opens a folder, since one syncfs covers every later file on
  // that file system.
  if (open_.count(st.st_dev)) return true;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  open_.emplace(st.st_dev, std::make_pair(dir, folder));
  return true;
}

std::string TDeferredFlush::SyncAll() {
  std::map<dev_t, std::pair<int, std::string>> open;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock lets the slow syncfs calls run unlocked; files noted meanwhile go to
    // a fresh map for the next call.
    open.swap(open_);
  }
  std::string failure;
  for (auto& [dev, folder] : open) {
    const int err = FlushCalls().SyncFileSystem(folder.first, folder.second);
    if (err != 0 && failure.empty()) failure = folder.second + ": " + std::strerror(err);
    ::close(folder.first);
  }
  return failure;
}

TDeferFlushesHere::TDeferFlushesHere(TDeferredFlush* run) : previous_(threadRun) { threadRun = run; }

TDeferFlushesHere::~TDeferFlushesHere() { threadRun = previous_; }

TDeferredFlush* DeferredFlushOfThisThread() { return threadRun; }

std::thread StartThreadOfThisRun(std::function<void()> work) {
  // The run is captured on the starting thread; read inside the new thread, threadRun would be
  // that thread's own null.
  return std::thread([run = threadRun, work = std::move(work)] {
    TDeferFlushesHere defer(run);
    work();
  });
}

int FlushUnlessDeferred(int fd, const std::string& path) {
  // Only names that do not exist yet are deferred; if Note cannot open the folder, the file is
  // fsynced here.
  if (threadRun && !PathExists(path) && threadRun->Note(fd, FolderOf(path))) return 0;
  return FlushCalls().FlushFile(fd, path);
}

int RenameFlushed(const std::string& from, const std::string& to) {
  if (PathExists(to)) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = FlushCalls().FlushFile(fd, to);
    ::close(fd);
    if (err != 0) return err;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace pictaro
