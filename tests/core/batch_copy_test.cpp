// The batch run's paths that change no pixels: copying to another folder,
// moving to a new name in the same folder, and the overwrite rules there.
#include <filesystem>
#include <gtest/gtest.h>

#include "core/batch/batch_run.h"
#include "support/flush_recorder.h"
#include "support/recording_observer.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TImgSettings CopyOnly() {
  TImgSettings s;
  s.ImgFormat = TImgFormat::Same;
  s.ImgResize = TImgResize::None;
  s.ImgColors = TColorDepth::Same;
  return s;
}

struct BatchFixture : ::testing::Test {
  TempDir dir;
  test::RecordingObserver observer;
  test::ScriptedPrompter prompter;
  std::atomic<bool> cancel{false};
  BatchFixture() {
    std::filesystem::create_directories(dir / "in");
    std::filesystem::create_directories(dir / "out");
  }
  std::string In(const std::string& name, const std::string& content) {
    WriteFile(dir / ("in/" + name), content);
    return dir / ("in/" + name);
  }
  TBatchResult Run(const TImgSettings& s, const std::vector<std::string>& files, int jobs = 1) {
    TBatchOptions o;
    o.Jobs = jobs;
    return BatchRun(s, files, observer, prompter, cancel, o);
  }
};

TEST_F(BatchFixture, CopiesToAnotherFolderUnderNewNames) {
  TImgSettings s = CopyOnly();
  s.OutFolderName = dir / "out";
  auto a = In("a.jpg", "AAA"), b = In("b.GIF", "BBB");
  TBatchResult r = Run(s, {a, b});
  EXPECT_EQ(r.End, TBatchEnd::Completed);
  EXPECT_EQ(ReadFile(dir / "out/filename_01.jpg"), "AAA");
  EXPECT_EQ(ReadFile(dir / "out/filename_02.GIF"), "BBB");
  EXPECT_EQ(ReadFile(a), "AAA");  // the source stays
  EXPECT_EQ(r.ProducedFiles, (std::vector<std::string>{dir / "out/filename_01.jpg", dir / "out/filename_02.GIF"}));
  EXPECT_TRUE(observer.LogHas("Copying a.jpg to " + (dir / "out/filename_01.jpg")));
  EXPECT_EQ(observer.Log.back(), "Finished!");
  ASSERT_EQ(prompter.Shown.size(), 1u);
  EXPECT_EQ(prompter.Shown[0].Caption, "Completed");
  EXPECT_EQ(prompter.Shown[0].Text, "Image Processing Complete!");
}

TEST_F(BatchFixture, ExistingTargetIsKeptUnlessOverwriting) {
  TImgSettings s = CopyOnly();
  s.OutFolderName = dir / "out";
  s.OutRename = false;
  auto a = In("a.jpg", "NEW");
  WriteFile(dir / "out/a.jpg", "OLD");
  for (TOverwrite mode : {TOverwrite::Skip, TOverwrite::ReplaceUnlessSource}) {
    s.OutOverwrite = mode;
    observer.Log.clear();
    TBatchResult r = Run(s, {a});
    EXPECT_EQ(ReadFile(dir / "out/a.jpg"), "OLD") << static_cast<int>(mode);
    EXPECT_EQ(r.ProducedFiles.size(), 1u);  // a skipped file's target is still listed
    EXPECT_EQ(observer.Log, (std::vector<std::string>{"Finished!"}));
  }
  s.OutOverwrite = TOverwrite::Replace;
  Run(s, {a});
  EXPECT_EQ(ReadFile(dir / "out/a.jpg"), "NEW");
}

TEST_F(BatchFixture, SameFolderMovesToTheNewName) {
  TImgSettings s = CopyOnly();
  s.OutFolderSame = true;
  auto a = In("a.jpg", "A");
  TBatchResult r = Run(s, {a});
  EXPECT_FALSE(FileExists(a));
  EXPECT_EQ(ReadFile(dir / "in/filename_01.jpg"), "A");
  EXPECT_TRUE(observer.LogHas("Renaming a.jpg to " + (dir / "in/filename_01.jpg")));
  EXPECT_EQ(r.Files[0].What, TFileOutcome::Moved);
}

TEST_F(BatchFixture, SameFolderWithoutRenamingMovesOntoItself) {
  TImgSettings s = CopyOnly();
  s.OutFolderSame = true;
  s.OutRename = false;
  auto a = In("Photo.jpg", "A");
  Run(s, {a});
  EXPECT_EQ(ReadFile(a), "A");
  EXPECT_TRUE(observer.LogHas("Renaming Photo.jpg to " + a));
}

TEST_F(BatchFixture, SameFolderNeverDeletesAnExistingTargetFirst) {
  TImgSettings s = CopyOnly();
  s.OutFolderSame = true;
  WriteFile(dir / "in/filename_01.jpg", "EARLIER OUTPUT");
  // Without overwriting, the existing name is left alone and the source stays.
  auto a = In("a.jpg", "A");
  Run(s, {a});
  EXPECT_EQ(ReadFile(dir / "in/filename_01.jpg"), "EARLIER OUTPUT");
  EXPECT_EQ(ReadFile(a), "A");
  // With overwriting, a source that has gone (a re-run) costs nothing.
  s.OutOverwrite = TOverwrite::Replace;
  std::filesystem::remove(a);
  observer.Log.clear();
  TBatchResult r = Run(s, {a});
  EXPECT_EQ(ReadFile(dir / "in/filename_01.jpg"), "EARLIER OUTPUT");
  EXPECT_TRUE(observer.LogHas("Renaming a.jpg to " + (dir / "in/filename_01.jpg") + " Failed"));
  EXPECT_EQ(r.Errors, 1);
  EXPECT_EQ(r.ProducedFiles.size(), 1u);  // the target exists, so it is listed
  // And with the source present, one rename replaces the target.
  WriteFile(a, "A2");
  Run(s, {a});
  EXPECT_EQ(ReadFile(dir / "in/filename_01.jpg"), "A2");
  EXPECT_FALSE(FileExists(a));
}

// What reaches the disk when: a copy to a free name waits for the run's one
// flush of its file system; a copy or a move that takes an existing file's
// place is flushed before it does; a move to a free name writes no data.
TEST_F(BatchFixture, CopiesAndMovesFlushWhatReplacesAFile) {
  struct Case {
    bool sameFolder;
    bool targetExists;
    std::vector<std::string> calls;  // with <target> and <folder> for the paths
  };
  const std::vector<Case> cases{{false, false, {"syncfs <folder>"}},
                                {false, true, {"fsync <target>"}},
                                {true, false, {}},
                                {true, true, {"fsync <target>"}}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "in");
    std::filesystem::remove_all(dir / "out");
    std::filesystem::create_directories(dir / "in");
    std::filesystem::create_directories(dir / "out");
    TImgSettings s = CopyOnly();
    s.OutOverwrite = TOverwrite::Replace;
    s.OutFolderSame = c.sameFolder;
    s.OutFolderName = dir / "out";
    const std::string folder = c.sameFolder ? dir / "in" : dir / "out";
    const std::string target = folder + "/filename_01.jpg";
    if (c.targetExists) WriteFile(target, "EARLIER OUTPUT");
    auto a = In("a.jpg", "A");
    test::FlushRecorder flushes;
    TBatchResult r = Run(s, {a});
    EXPECT_EQ(r.Errors, 0);
    EXPECT_EQ(ReadFile(target), "A");
    std::vector<std::string> expected;
    for (const auto& call : c.calls)
      expected.push_back(call == "fsync <target>" ? "fsync " + target : "syncfs " + folder);
    EXPECT_EQ(flushes.Calls(), expected) << c.sameFolder << c.targetExists;
  }
}

TEST_F(BatchFixture, NamesDifferingOnlyInCaseAreTwoFiles) {
  TImgSettings s = CopyOnly();
  s.OutFolderSame = true;
  s.OutRename = false;
  s.OutCase = TFileCase::Upper;  // uppercase: a.jpg -> A.JPG, a different file on Linux
  s.OutOverwrite = TOverwrite::ReplaceUnlessSource;
  auto lower = In("a.jpg", "lower");
  WriteFile(dir / "in/A.JPG", "upper");
  Run(s, {lower});
  // A.JPG is another file, not a new spelling of a.jpg: without
  // overwriting, both stay as they are.
  EXPECT_EQ(ReadFile(dir / "in/A.JPG"), "upper");
  EXPECT_EQ(ReadFile(lower), "lower");
}

TEST_F(BatchFixture, UncreatableFolderStopsBeforeAnyFile) {
  TImgSettings s = CopyOnly();
  WriteFile(dir / "blocker", "");
  s.OutFolderName = dir / "blocker/sub";
  auto a = In("a.jpg", "A");
  TBatchResult r = Run(s, {a});
  EXPECT_EQ(r.End, TBatchEnd::FolderFailed);
  EXPECT_TRUE(r.ProducedFiles.empty());
  ASSERT_EQ(prompter.Shown.size(), 1u);
  EXPECT_EQ(prompter.Shown[0].Caption, "Could Not Create Folder");
  EXPECT_TRUE(observer.Calls.empty());
}

TEST_F(BatchFixture, CancelledBeforeTheFirstFile) {
  TImgSettings s = CopyOnly();
  s.OutFolderName = dir / "out";
  auto a = In("a.jpg", "A");
  cancel = true;
  TBatchResult r = Run(s, {a});
  EXPECT_EQ(r.End, TBatchEnd::Cancelled);
  EXPECT_TRUE(r.ProducedFiles.empty());
  EXPECT_FALSE(FileExists(dir / "out/filename_01.jpg"));
  EXPECT_EQ(observer.Calls, (std::vector<std::string>{"overall:0/1", "file:0", "clear", "label:Processing Canceled!",
                                                      "step:Processing Files - Did not Finish",
                                                      "log:Processing Canceled!"}));
  EXPECT_TRUE(prompter.Shown.empty());
}

TEST_F(BatchFixture, EmptyListCompletes) {
  TImgSettings s = CopyOnly();
  s.OutFolderName = dir / "out";
  TBatchResult r = Run(s, {});
  EXPECT_EQ(r.End, TBatchEnd::Completed);
  EXPECT_EQ(observer.Log, (std::vector<std::string>{"Finished!"}));
  EXPECT_EQ(prompter.Shown.size(), 1u);
}

TEST_F(BatchFixture, UnreadableFilesAreReportedAndTheRunGoesOn) {
  TImgSettings s;  // the factory preset converts
  s.OutFolderName = dir / "out";
  auto a = In("broken.jpg", "this is not a picture");
  auto b = In("missing.png", "");
  std::filesystem::remove(b);
  TBatchResult r = Run(s, {a, b});
  EXPECT_EQ(r.End, TBatchEnd::Completed);
  EXPECT_EQ(r.Errors, 2);
  EXPECT_TRUE(r.ProducedFiles.empty());  // nothing was made under those names
  EXPECT_TRUE(observer.LogHas("Loading Image: " + (dir / "in/") + "broken.jpg"));
  int failures = 0;
  for (const auto& l : observer.Log)
    if (l.rfind("  Failed: ", 0) == 0) {
      ++failures;
      EXPECT_NE(l.find(dir / "in/"), std::string::npos) << l;  // names the file
    }
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(observer.Log.back(), "Finished with 2 errors");
  for (const auto& c : observer.Calls) EXPECT_EQ(c.find("Saving File"), std::string::npos);
}

}  // namespace
}  // namespace pictaro
