/*
 * Tests the atomic file writer against a real temporary folder. A commit replaces the content and
 * keeps the target's permission bits, and a writer destroyed without Commit leaves the old file
 * and no temporary. An explicit mode applies to new files. Unwritable or missing folders raise
 * FileError. Writers on eight threads leave the process umask as it was.
 */
#include "base/atomic_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "base/file_error.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Only the permission bits are returned. If stat fails, st stays zeroed and the result is 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(AtomicFile, CommitReplacesTargetAndKeepsItsMode) {
  TempDir dir;
  WriteFile(dir / "a.txt", "old");
  ::chmod((dir / "a.txt").c_str(), 0640);
  WriteFileAtomically(dir / "a.txt", "new content");
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new content");
  EXPECT_EQ(ModeOf(dir / "a.txt"), 0640u);
}

TEST(AtomicFile, UncommittedWriteLeavesOldFileAndNoTemporary) {
  TempDir dir;
  WriteFile(dir / "a.txt", "old");
  {
    AtomicFile f(dir / "a.txt");
    f.Write("half of the new");
  }  // destroyed without Commit, as after an exception
  EXPECT_EQ(ReadFile(dir / "a.txt"), "old");
  // Exactly one entry means the temporary written beside the target was removed when the writer
  // was destroyed.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, ExplicitModeAppliesToNewFiles) {
  TempDir dir;
  WriteFileAtomically(dir / "secret.ini", "x", 0600);
  EXPECT_EQ(ModeOf(dir / "secret.ini"), 0600u);
}

TEST(AtomicFile, UnwritableFolderThrowsNamingTheTarget) {
  // Root ignores the folder's 0500 mode, so the write would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root can write into read-only folders";
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0500);
  try {
    WriteFileAtomically(dir / "a.txt", "x");
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), dir / "a.txt");
    EXPECT_FALSE(e.Reason().empty());
  }
}

// Workers of a parallel run write files at the same time: none of them may
// see (or leave behind) a cleared umask, which would make files world-writable.
TEST(AtomicFile, ParallelWritersKeepTheUmask) {
  TempDir dir;
  // A known umask is set here. The value returned when restoring it below must still be 022,
  // showing that no writer left it changed.
  const mode_t old = ::umask(022);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&dir, t] {
      for (int i = 0; i < 200; ++i)
        WriteFileAtomically(dir / ("f" + std::to_string(t) + "_" + std::to_string(i)), "x");
    });
  for (auto& th : threads) th.join();
  const mode_t now = ::umask(old);
  EXPECT_EQ(now, 022u);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    ASSERT_EQ(ModeOf(e.path().string()), 0644u) << e.path();
}

TEST(AtomicFile, MissingFolderThrows) {
  TempDir dir;
  // Missing parent folders are not created, so the write fails.
  EXPECT_THROW(WriteFileAtomically(dir / "no/such/a.txt", "x"), FileError);
}

}  // namespace
}  // namespace pictaro
