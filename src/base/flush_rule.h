#pragma once
// When written files are flushed to disk.
//
// A file written through AtomicFile is either complete under its final name
// or not there at all: the data goes to a temporary file that is renamed
// only when everything was written. On top of that:
//  - a file that replaces an existing one is flushed (fsync) before the
//    rename, so a crash can never trade a good old file for an empty new one;
//  - a new file (nothing existed under its name) is flushed at once too,
//    unless the thread writes for a run that defers flushes (TDeferredFlush):
//    the run then makes all its new files durable with one syncfs per file
//    system, before it reports success. A crash during such a run can lose
//    the run's new files, never a file that existed before it.
#include <sys/types.h>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace pictaro {

// The calls that reach the disk, replaceable so that tests can watch them.
class TFlushCalls {
 public:
  virtual ~TFlushCalls() = default;
  // fsync of an open file that will be named `path`. Returns 0 or errno.
  virtual int FlushFile(int fd, const std::string& path);
  // syncfs of the file system that holds the open `folder`. Returns 0 or errno.
  virtual int SyncFileSystem(int fd, const std::string& folder);
};

// The calls in use; `calls` replaces them, nullptr restores the real ones.
TFlushCalls& FlushCalls();
void SetFlushCalls(TFlushCalls* calls);

// The file systems a run wrote new files to, made durable at its end.
// Shared by the run's threads.
class TDeferredFlush {
 public:
  TDeferredFlush() = default;
  ~TDeferredFlush();
  TDeferredFlush(const TDeferredFlush&) = delete;
  TDeferredFlush& operator=(const TDeferredFlush&) = delete;

  // Records the file system of the new, fully written file `fd`, whose
  // folder is `folder`. False when it cannot (the folder cannot be opened):
  // the caller then flushes the file itself.
  bool Note(int fd, const std::string& folder);
  // One syncfs for each file system noted since the last call. Returns ""
  // or the reason, naming a folder on the file system that failed.
  std::string SyncAll();

 private:
  std::mutex mutex_;
  std::map<dev_t, std::pair<int, std::string>> open_;  // an open folder on each file system
};

// While one lives, new files the calling thread writes are left to `run`
// (nullptr: flushed each at once). Scopes nest; the previous one returns.
class TDeferFlushesHere {
 public:
  explicit TDeferFlushesHere(TDeferredFlush* run);
  ~TDeferFlushesHere();
  TDeferFlushesHere(const TDeferFlushesHere&) = delete;
  TDeferFlushesHere& operator=(const TDeferFlushesHere&) = delete;

 private:
  TDeferredFlush* previous_;
};

// The run the calling thread writes for, or nullptr. Worker threads take it
// from the thread that starts them.
TDeferredFlush* DeferredFlushOfThisThread();

// A worker thread running `work` that writes for the run of the calling
// thread, so the run makes its new files durable with its own.
std::thread StartThreadOfThisRun(std::function<void()> work);

// Flushes the file `fd` (named `path`) unless nothing exists under `path`
// and the thread's run defers the flush. Returns 0 or errno.
int FlushUnlessDeferred(int fd, const std::string& path);

// Renames `from` over `to`; when `to` exists, `from` is flushed first.
// Returns 0 or errno.
int RenameFlushed(const std::string& from, const std::string& to);

}  // namespace pictaro
