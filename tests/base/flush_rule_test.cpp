// When the atomic writer flushes: a file that replaces another at once, a
// new file of a deferring run only with the run's one flush per file system.
#include "base/flush_rule.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "support/flush_recorder.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::FlushRecorder;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Calls = std::vector<std::string>;

// No TDeferredFlush is in scope, so both the new file and the replacement get an fsync in write
// order, and no syncfs happens.
TEST(FlushRule, WithoutARunEveryFileIsFlushedBeforeItsRename) {
  TempDir dir;
  FlushRecorder flushes;
  WriteFileAtomically(dir / "new.txt", "new");
  WriteFile(dir / "old.txt", "old");
  WriteFileAtomically(dir / "old.txt", "replaced");
  EXPECT_EQ(flushes.Calls(), (Calls{"fsync " + (dir / "new.txt"), "fsync " + (dir / "old.txt")}));
}

TEST(FlushRule, ARunFlushesOnlyReplacementsAtOnceAndItsNewFilesWithOneSync) {
  TempDir dir;
  WriteFile(dir / "old.txt", "old");
  FlushRecorder flushes;
  // TDeferFlushesHere ties this thread to run until the end of the block. New files written there
  // are only remembered for SyncAll.
  TDeferredFlush run;
  {
    TDeferFlushesHere defer(&run);
    for (int i = 0; i < 5; ++i) WriteFileAtomically(dir / ("new" + std::to_string(i) + ".txt"), "new");
    // A file that replaces an existing one is flushed at once, even inside the run.
    WriteFileAtomically(dir / "old.txt", "replaced");
    // A worker thread writes for the run only when it says so.
    std::thread worker([&] {
      // DeferredFlushOfThisThread() is evaluated on the worker, where no run is set, so
      // outside.txt is written outside the run and gets its own fsync.
      TDeferFlushesHere workerDefer(DeferredFlushOfThisThread());
      WriteFileAtomically(dir / "outside.txt", "not the run's");
    });
    worker.join();
    std::thread runWorker([&run, &dir] {
      // Passing &run explicitly makes this worker's new file part of the run, with no fsync.
      TDeferFlushesHere workerDefer(&run);
      WriteFileAtomically(dir / "worker.txt", "the run's");
    });
    runWorker.join();
  }
  // Of eight writes, only the replacement and the worker outside the run were flushed.
  EXPECT_EQ(flushes.Calls(), (Calls{"fsync " + (dir / "old.txt"), "fsync " + (dir / "outside.txt")}));
  EXPECT_EQ(ReadFile(dir / "new4.txt"), "new");  // complete under its name before the sync
  EXPECT_EQ(ReadFile(dir / "worker.txt"), "the run's");
  flushes.Clear();
  // SyncAll returns an empty string on success. All the run's new files share one file system, so
  // one syncfs covers them.
  EXPECT_EQ(run.SyncAll(), "");
  EXPECT_EQ(flushes.Calls(), (Calls{"syncfs " + dir.Path()}));
  // The run forgets what it has synced, so the second call issues no syncfs.
  EXPECT_EQ(run.SyncAll(), "");  // nothing new since
  EXPECT_EQ(flushes.Count("syncfs"), 1);
  // After the scope, new files are flushed one by one again.
  WriteFileAtomically(dir / "later.txt", "x");
  EXPECT_EQ(flushes.Count("fsync"), 1);
}

TEST(FlushRule, AThreadStartedForTheRunWritesForTheRunThatStartedIt) {
  TempDir dir;
  FlushRecorder flushes;
  TDeferredFlush run;
  {
    TDeferFlushesHere defer(&run);
    // StartThreadOfThisRun carries the caller's run into the new thread. The call after the block
    // carries none, so only outside.txt is fsynced.
    StartThreadOfThisRun([&] { WriteFileAtomically(dir / "inside.txt", "the run's"); }).join();
  }
  StartThreadOfThisRun([&] { WriteFileAtomically(dir / "outside.txt", "no run's"); }).join();
  EXPECT_EQ(flushes.Calls(), (Calls{"fsync " + (dir / "outside.txt")}));
  EXPECT_EQ(run.SyncAll(), "");
  EXPECT_EQ(flushes.Count("syncfs"), 1);
}

TEST(FlushRule, OneSyncForEachFileSystemTheRunWroteTo) {
  TempDir dir;
  // A second file system when /dev/shm is one of its own.
  const std::string other = "/dev/shm/flush-rule-" + std::to_string(::getpid());
  struct stat a {}, b {};
  // The test is skipped unless /dev/shm sits on a device other than the temporary folder, since
  // otherwise one syncfs would be expected.
  if (::mkdir(other.c_str(), 0700) != 0 || ::stat(dir.Path().c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 ||
      a.st_dev == b.st_dev) {
    ::rmdir(other.c_str());
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  FlushRecorder flushes;
  TDeferredFlush run;
  {
    TDeferFlushesHere defer(&run);
    WriteFileAtomically(dir / "a.txt", "a");
    WriteFileAtomically(other + "/b.txt", "b");
    WriteFileAtomically(dir / "c.txt", "c");
    WriteFileAtomically(other + "/d.txt", "d");
  }
  EXPECT_EQ(run.SyncAll(), "");
  Calls calls = flushes.Calls();
  std::sort(calls.begin(), calls.end());
  // Both lists are sorted because the order in which SyncAll visits file systems is not checked.
  Calls expected{"syncfs " + dir.Path(), "syncfs " + other};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(calls, expected);
  ::unlink((other + "/b.txt").c_str());
  ::unlink((other + "/d.txt").c_str());
  ::rmdir(other.c_str());
}

TEST(FlushRule, ARenameOverAnExistingFileFlushesTheNewOneFirst) {
  TempDir dir;
  WriteFile(dir / "a.tmp", "a");
  WriteFile(dir / "b.tmp", "b");
  WriteFile(dir / "taken", "old");
  FlushRecorder flushes;
  // RenameFlushed returns an errno value. A rename to a free name is not flushed, while one over
  // an existing file fsyncs the new content under the target name first.
  EXPECT_EQ(RenameFlushed(dir / "a.tmp", dir / "free"), 0);
  EXPECT_EQ(RenameFlushed(dir / "b.tmp", dir / "taken"), 0);
  EXPECT_EQ(flushes.Calls(), (Calls{"fsync " + (dir / "taken")}));
  EXPECT_EQ(ReadFile(dir / "free"), "a");
  EXPECT_EQ(ReadFile(dir / "taken"), "b");
  // A missing source gives ENOENT and leaves the target's content as it was.
  EXPECT_EQ(RenameFlushed(dir / "missing", dir / "taken"), ENOENT);
  EXPECT_EQ(ReadFile(dir / "taken"), "b");
}

// A flush that fails stops the replacement: the old file stays.
class FailingFlush : public TFlushCalls {
 public:
  // The object is installed as the flush backend for its lifetime and removed again in the
  // destructor.
  FailingFlush() { SetFlushCalls(this); }
  ~FailingFlush() override { SetFlushCalls(nullptr); }
  int FlushFile(int, const std::string&) override { return EIO; }
  int SyncFileSystem(int, const std::string&) override { return EIO; }
};

TEST(FlushRule, FailedFlushesAreReported) {
  TempDir dir;
  WriteFile(dir / "old.txt", "old");
  FailingFlush failing;
  // A failed fsync stops the rename, so the replacement throws and the old content stays.
  EXPECT_THROW(WriteFileAtomically(dir / "old.txt", "new"), FileError);
  EXPECT_EQ(ReadFile(dir / "old.txt"), "old");
  TDeferredFlush run;
  {
    TDeferFlushesHere defer(&run);
    WriteFileAtomically(dir / "new.txt", "new");
  }
  // A failed syncfs is reported as the folder path, ": " and the error text rather than thrown.
  EXPECT_EQ(run.SyncAll(), dir.Path() + ": " + std::strerror(EIO));
}

}  // namespace
}  // namespace pictaro
