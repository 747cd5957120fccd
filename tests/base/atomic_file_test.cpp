#include "base/atomic_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/file_error.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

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

TEST(AtomicFile, MissingFolderThrows) {
  TempDir dir;
  EXPECT_THROW(WriteFileAtomically(dir / "no/such/a.txt", "x"), FileError);
}

}  // namespace
}  // namespace pictaro
