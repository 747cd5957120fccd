// The path questions: a dangling link takes its name, links are followed
// for the kind, and nothing throws on paths that cannot be examined.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/file_checks.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

TEST(FileChecks, KindsOfPath) {
  test::TempDir tmp;
  std::ofstream(tmp / "file") << "x";
  std::filesystem::create_directory(tmp / "folder");
  std::filesystem::create_symlink(tmp / "nowhere", tmp / "dangling");
  std::filesystem::create_symlink(tmp / "folder", tmp / "to-folder");
  struct Case {
    std::string Path;
    bool Exists, Folder, Regular;
  } cases[] = {
      {tmp / "file", true, false, true},
      {tmp / "folder", true, true, false},
      {tmp / "dangling", true, false, false},
      {tmp / "to-folder", true, true, false},
      {tmp / "missing", false, false, false},
      {"", false, false, false},
      {std::string(5000, 'a'), false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.Path), c.Exists) << c.Path.substr(0, 80);
    EXPECT_EQ(IsFolder(c.Path), c.Folder) << c.Path.substr(0, 80);
    EXPECT_EQ(IsRegularFile(c.Path), c.Regular) << c.Path.substr(0, 80);
  }
}

}  // namespace
}  // namespace pictaro
