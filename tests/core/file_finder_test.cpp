/*
 * Tests FileFinder by giving it a start folder and sometimes a name mask, Subfolders or
 * Attributes, then calling Execute. Execute reports each folder it enters through OnNewFolder and
 * each matching entry through OnFound. Most tests collect those reports with Search and check
 * their order. Other tests check mask rules, error texts, folder links, special files, and Abort
 * called from another thread in the middle of a search.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "core/search/file_finder.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Each path is stored as the callback got it. Folder strings end in "/", so a found path is simply
// folder plus name.
struct Recorded {
  std::vector<std::string> Found;    // folder + name
  std::vector<std::string> Folders;  // folders entered
};

// Both lambdas capture the local r by reference, so each run needs new handlers: call Search
// again, or set new handlers, before the next Execute.
Recorded Search(FileFinder& f) {
  Recorded r;
  f.OnFound = [&r](FileFinder&, const std::string& folder, const TSearchRec& rec) { r.Found.push_back(folder + rec.Name); };
  f.OnNewFolder = [&r](FileFinder&, const std::string& folder, bool&) { r.Folders.push_back(folder); };
  f.Execute();
  return r;
}

// Files in a folder come out in name order (a, b, z) before any subfolder is entered. Names
// starting with a dot are passed over, whether they are files or folders. The default mask also
// matches z.txt, so the search does not filter by file type.
TEST(FileFinder, WalksDepthFirstFilesBeforeSubfoldersSkippingDotNames) {
  TempDir t;
  WriteFile(t / "b.jpg", "");
  WriteFile(t / "a.png", "");
  WriteFile(t / ".hidden.jpg", "");
  fs::create_directories(t / "sub/deeper");
  fs::create_directories(t / ".cache");
  WriteFile(t / ".cache/inside.jpg", "");
  WriteFile(t / "sub/c.gif", "");
  WriteFile(t / "sub/deeper/d.bmp", "");
  WriteFile(t / "z.txt", "");
  FileFinder f;
  f.SetLocation(t.Path());
  Recorded r = Search(f);
  std::string root = t.Path() + "/";
  EXPECT_EQ(r.Found, (std::vector<std::string>{root + "a.png", root + "b.jpg", root + "z.txt", root + "sub/c.gif",
                                               root + "sub/deeper/d.bmp"}));
  EXPECT_EQ(r.Folders, (std::vector<std::string>{root, root + "sub/", root + "sub/deeper/"}));

  // With Subfolders off, only the three root files a.png, b.jpg and z.txt are found.
  f.Subfolders = false;
  EXPECT_EQ(Search(f).Found.size(), 3u);
}

// The root itself is still reported as a new folder, but .cache is never entered.
TEST(FileFinder, OnlyADotFolderReportsNothing) {
  TempDir t;
  fs::create_directories(t / ".cache");
  WriteFile(t / ".cache/x.jpg", "");
  FileFinder f;
  f.SetLocation(t.Path());
  Recorded r = Search(f);
  EXPECT_TRUE(r.Found.empty());
  EXPECT_EQ(r.Folders.size(), 1u);
}

// Setting ignore in OnNewFolder prunes that folder and everything below it.
TEST(FileFinder, IgnoredFolderIsSkippedWithEverythingBelow) {
  TempDir t;
  fs::create_directories(t / "skip/below");
  WriteFile(t / "skip/below/x.jpg", "");
  WriteFile(t / "keep.jpg", "");
  FileFinder f;
  f.SetLocation(t.Path());
  std::vector<std::string> found;
  f.OnFound = [&](FileFinder&, const std::string& folder, const TSearchRec& rec) { found.push_back(folder + rec.Name); };
  // Folder strings end in "/", so the test compares against "/skip/" and does not also match a
  // name such as "/askip/".
  f.OnNewFolder = [](FileFinder&, const std::string& folder, bool& ignore) { ignore = folder.ends_with("/skip/"); };
  f.Execute();
  EXPECT_EQ(found, std::vector<std::string>{t / "keep.jpg"});
}

// An empty mask becomes "*.*", and a mask without a dot gets ".*" added. Matching ignores case.
// "*.*" also matches names with no dot, and "?" stands for exactly one character. A trailing
// literal must end the name, so "*a*b" fails on "xxaxxbc".
TEST(FileFinder, MasksAndTheirEffectiveForm) {
  EXPECT_EQ(FileFinder::EffectiveMask(""), "*.*");
  EXPECT_EQ(FileFinder::EffectiveMask("photo"), "photo.*");
  EXPECT_EQ(FileFinder::EffectiveMask("*.jpg"), "*.jpg");
  struct Case {
    const char* Mask;
    const char* Name;
    bool Match;
  } cases[] = {
      {"*.*", "README", true},   {"*.*", "a.b.c", true},      {"photo.*", "photo", true},
      {"photo.*", "Photo.JPG", true}, {"photo.*", "photos.jpg", false}, {"*.jpg", "x.JPG", true},
      {"*.jpg", "x.jpeg", false}, {"im?.png", "img.png", true}, {"im?.png", "im.png", false},
      {"*a*b", "xxaxxb", true},  {"*a*b", "xxaxxbc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileFinder::MatchesMask(c.Mask, c.Name), c.Match) << c.Mask << " " << c.Name;

  TempDir t;
  WriteFile(t / "photo", "");
  WriteFile(t / "photo.jpg", "");
  WriteFile(t / "other.jpg", "");
  FileFinder f;
  f.SetLocation(t.Path());
  // "photo" becomes "photo.*", which matches the bare "photo" and "photo.jpg" but not "other.jpg".
  f.SetFilename("photo");
  EXPECT_EQ(Search(f).Found, (std::vector<std::string>{t / "photo", t / "photo.jpg"}));
}

// A name containing a folder separator and a folder that does not exist both throw EFindFileError.
// Its text is the offending value, then "\n\r", then a fixed message. The tests check those exact
// texts.
TEST(FileFinder, InvalidNameAndMissingFolderThrowWithTheirTexts) {
  FileFinder f;
  try {
    f.SetFilename("sub/x.jpg");
    FAIL();
  } catch (const EFindFileError& e) {
    EXPECT_STREQ(e.what(), "sub/x.jpg\n\rInvalid filename specified");
  }
  TempDir t;
  try {
    f.SetLocation(t / "missing");
    FAIL();
  } catch (const EFindFileError& e) {
    EXPECT_EQ(std::string(e.what()), t / "missing" + "\n\rdirectory does not exists");
  }
  // A lone "/" is kept as it is, while a trailing slash on any other folder is dropped.
  f.SetLocation("/");
  EXPECT_EQ(f.Location(), "/");
  f.SetLocation(t.Path() + "/");
  EXPECT_EQ(f.Location(), t.Path());
}

TEST(FileFinder, FollowsALinkedFolderOnceAndSurvivesLoops) {
  TempDir t;
  fs::create_directories(t / "real");
  WriteFile(t / "real/one.jpg", "");
  fs::create_directory_symlink(t / "real", t / "alias");
  fs::create_directory_symlink(t.Path(), t / "real/loop");  // points back up
  // A link whose target does not exist is not reported as found.
  fs::create_symlink(t / "gone", t / "dangling.jpg");
  FileFinder f;
  f.SetLocation(t.Path());
  Recorded r = Search(f);
  // "alias" comes first in name order and is entered; "real" is the same
  // folder and is not searched again; the loop leads back to the start.
  EXPECT_EQ(r.Found, std::vector<std::string>{t / "alias/one.jpg"});
  // Only the root and alias are entered.
  EXPECT_EQ(r.Folders.size(), 2u);
}

// A named pipe is reported with ffSystem set. Narrowing Attributes to normal, archive and readonly
// leaves it out.
TEST(FileFinder, SpecialFilesAreSystemAndLeftOutWithoutThatAttribute) {
  TempDir t;
  ASSERT_EQ(::mkfifo((t / "pipe.jpg").c_str(), 0600), 0);
  WriteFile(t / "plain.jpg", "");
  FileFinder f;
  f.SetLocation(t.Path());
  // Starting at 0 makes the check fail if the pipe is never reported.
  TFileAttributes pipeAttr = 0;
  f.OnFound = [&](FileFinder&, const std::string&, const TSearchRec& rec) {
    if (rec.Name == "pipe.jpg") pipeAttr = rec.Attr;
  };
  f.Execute();
  EXPECT_EQ(pipeAttr & ffSystem, static_cast<TFileAttributes>(ffSystem));
  f.Attributes = ffNormal | ffArchive | ffReadonly;
  EXPECT_EQ(Search(f).Found, std::vector<std::string>{t / "plain.jpg"});
}

// 20 folders of 20 files give 400 candidates, far more than the 5 reached before the abort.
TEST(FileFinder, AbortFromAnotherThreadStopsWithoutFurtherEvents) {
  TempDir t;
  for (int d = 0; d < 20; ++d) {
    fs::create_directories(t / ("d" + std::to_string(d)));
    for (int i = 0; i < 20; ++i) WriteFile(t / ("d" + std::to_string(d) + "/f" + std::to_string(i) + ".jpg"), "");
  }
  FileFinder f;
  f.SetLocation(t.Path());
  int found = 0;
  int afterAbort = 0;
  std::atomic<bool> aborted{false};
  f.OnFound = [&](FileFinder& sender, const std::string&, const TSearchRec&) {
    if (aborted) ++afterAbort;
    if (++found == 5) {
      // join makes Abort finish before OnFound returns, so any later OnFound call counts in
      // afterAbort.
      std::thread([&sender, &aborted] {
        sender.Abort();
        aborted = true;
      }).join();
    }
  };
  f.Execute();
  EXPECT_TRUE(f.Aborted());
  // Exactly 5 shows that the search checks the abort flag before it raises each further event.
  EXPECT_EQ(found, 5);
  EXPECT_EQ(afterAbort, 0);
}

}  // namespace
}  // namespace pictaro
