// The code of each failed file in the batch result, for one job and for
// parallel runs alike, and the readers' warnings in the run's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/batch/batch_run.h"
#include "support/image_fixtures.h"
#include "support/recording_observer.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct BatchCodes : ::testing::TestWithParam<int> {
  TempDir dir;
  test::RecordingObserver observer;
  test::ScriptedPrompter prompter;
  std::atomic<bool> cancel{false};
  TImgSettings s;
  BatchCodes() {
    fs::create_directories(dir / "in");
    s.OutFolderName = dir / "out";
  }
  std::string Photo(const std::string& name, int w = 40, int h = 30) {
    const std::string path = dir / ("in/" + name);
    test::SaveImage(test::GradientImage(w, h), path);
    return path;
  }
};

TEST_P(BatchCodes, EachFailedFileCarriesItsCode) {
  const std::string good = Photo("a.png");
  const std::string text = dir / "in/b.png";
  test::WriteFile(text, "plain text");
  const std::string big = Photo("c.png", 60, 50);  // 3000 pixels, over the limit below
  const std::string png = test::ReadFile(Photo("d.png"));
  const std::string cut = dir / "in/d.png";
  test::WriteFile(cut, png.substr(0, png.size() / 2));
  const std::string endless = dir / "in/e.png";
  test::WriteFile(endless, png.substr(0, png.size() - 12));  // only the end chunk is missing
  TBatchOptions options;
  options.Jobs = GetParam();
  options.Limits.MaxPixels = 2000;
  TBatchResult r = BatchRun(s, {good, text, big, cut, endless}, observer, prompter, cancel, options);
  ASSERT_EQ(r.Files.size(), 5u);
  const TReadError expected[] = {TReadError::None, TReadError::BadSignature, TReadError::TooLarge,
                                 TReadError::Truncated, TReadError::None};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r.Files[i].Code, expected[i]) << r.Files[i].Source << ": " << r.Files[i].Error;
    EXPECT_EQ(r.Files[i].What == TFileOutcome::Failed, expected[i] != TReadError::None) << r.Files[i].Source;
  }
  EXPECT_EQ(r.Errors, 3);
  // The usable file is converted, and the log says what was read past.
  EXPECT_TRUE(test::FileExists(r.Files[4].Target));
  const bool warned = std::any_of(observer.Log.begin(), observer.Log.end(), [&](const std::string& line) {
    return line.rfind("  Warning: " + endless + ": truncated PNG file", 0) == 0;
  });
  EXPECT_TRUE(warned);
}

INSTANTIATE_TEST_SUITE_P(Jobs, BatchCodes, ::testing::Values(1, 3));

TEST(BatchCodes, ARefusedClashIsRefused) {
  TempDir dir;
  fs::create_directories(dir / "in");
  TImgSettings s;
  s.OutFolderSame = true;  // renamed in place: the first file's new name is the second file
  s.OutOverwrite = TOverwrite::Replace;
  test::SaveImage(test::GradientImage(20, 20), dir / "in/a.jpg");
  test::SaveImage(test::GradientImage(20, 20), dir / "in/filename_01.jpg");
  test::RecordingObserver observer;
  test::ScriptedPrompter prompter;
  std::atomic<bool> cancel{false};
  TBatchResult r = BatchRun(s, {dir / "in/a.jpg", dir / "in/filename_01.jpg"}, observer, prompter, cancel);
  ASSERT_EQ(r.Files.size(), 2u);
  EXPECT_EQ(r.Files[0].Code, TReadError::Refused) << r.Files[0].Error;
}

}  // namespace
}  // namespace pictaro
