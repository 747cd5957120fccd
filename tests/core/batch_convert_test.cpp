// The batch run on real pictures: conversion steps, failures, cancel,
// overwrite rules, parallel runs and the later preset options.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>

#include "core/batch/batch_plan.h"
#include "core/batch/batch_run.h"
#include "core/batch/fit_in_box.h"
#include "core/batch/preview.h"
#include "imaging/exif.h"
#include "support/flush_recorder.h"
#include "support/image_fixtures.h"
#include "support/recording_observer.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFile;
using test::TempDir;

// Each test gets its own temporary folder with empty in/ and out/ folders, a recording observer, a
// scripted prompter and a cancel flag that BatchRun reads by reference. Tests change `s` between
// runs, so each run uses whatever the settings are at that moment.
struct ConvertFixture : ::testing::Test {
  TempDir dir;
  test::RecordingObserver observer;
  test::ScriptedPrompter prompter;
  // Observers in the cancel test set this flag during a run, and nothing clears it afterwards, so
  // a test that reuses it must set it back to false.
  std::atomic<bool> cancel{false};
  TImgSettings s;  // the factory preset: JPEG 80, 450x338 box, only smaller, 24-bit
  ConvertFixture() {
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    s.OutFolderName = dir / "out";
  }
  // `name` may hold a subfolder such as "sub/x.jpg", which must already exist. Different seeds
  // give pictures with different content, so one output cannot be mistaken for another.
  std::string Photo(const std::string& name, int w, int h, int seed = 0) {
    std::string path = dir / ("in/" + name);
    test::SaveImage(test::GradientImage(w, h, seed), path);
    return path;
  }
  // Only the job count is set; every other batch option keeps its default.
  TBatchResult Run(const std::vector<std::string>& files, int jobs = 1) {
    TBatchOptions o;
    o.Jobs = jobs;
    return BatchRun(s, files, observer, prompter, cancel, o);
  }
  // A load that aborts marks the test as failed but does not stop it; the width and height of
  // whatever bitmap is left are still returned.
  TSize SizeOf(const std::string& path) {
    TImageComponent c;
    test::LoadImage(c, path);
    EXPECT_FALSE(c.Aborting()) << path << ": " << c.LastError();
    return {c.Bitmap().Width(), c.Bitmap().Height()};
  }
};

// 900x600 in the 450x338 box: the scale is min(450/900, 338/600) = min(0.5, 0.563) = 0.5, which
// gives 450x300. The call list must match exactly, including its order and the repeated gauge
// values.
TEST_F(ConvertFixture, ConvertsWithTheDescribedLogAndGauges) {
  auto a = Photo("a.jpg", 900, 600);
  TBatchResult r = Run({a});
  EXPECT_EQ(r.End, TBatchEnd::Completed);
  EXPECT_EQ(SizeOf(dir / "out/filename_01.jpg"), (TSize{450, 300}));
  EXPECT_EQ(observer.Calls,
            (std::vector<std::string>{
                "overall:0/1", "file:0", "clear", "step:Processing Files - 1 of 1",
                "status:Loading Image: " + (dir / "in/") + "a.jpg", "file:10", "status:  Resizing Image...", "file:20",
                "status:  Changing Color Depth...", "file:30", "file:40", "file:50", "file:60", "file:70", "file:80",
                "file:90", "status:Saving File: " + (dir / "out/filename_01.jpg"), "file:100", "file:100",
                "overall:1/1", "label:Finished!", "step:Processing Files - Finished", "overall:1/1", "log:Finished!"}));
  EXPECT_EQ(prompter.Shown.at(0).Text, "Image Processing Complete!");
}

// b.jpg holds bytes that fail to decode. Outputs keep their numbers from the list position, so c
// becomes filename_03 even though b failed.
TEST_F(ConvertFixture, TheSecondOfThreeIsUndecodable) {
  auto a = Photo("a.jpg", 60, 40, 1);
  auto b = dir / "in/b.jpg";
  test::WriteFile(b, "\xFF\xD8\xFF garbage");
  auto c = Photo("c.jpg", 60, 40, 3);
  TBatchResult r = Run({a, b, c});
  EXPECT_EQ(r.Errors, 1);
  EXPECT_TRUE(observer.LogHas("Loading Image: " + (dir / "in/") + "b.jpg"));
  EXPECT_FALSE(observer.LogHas("Saving File: " + (dir / "out/filename_02.jpg")));
  EXPECT_TRUE(FileExists(dir / "out/filename_03.jpg"));
  // ProducedFiles lists only the outputs that were actually written, in list order.
  EXPECT_EQ(r.ProducedFiles, (std::vector<std::string>{dir / "out/filename_01.jpg", dir / "out/filename_03.jpg"}));
  EXPECT_EQ(observer.Log.back(), "Finished with 1 error");
}

// Cancels when the title for the given file number appears.
struct CancellingObserver : test::RecordingObserver {
  std::atomic<bool>* flag = nullptr;
  std::string at;
  void StepName(const std::string& t) override {
    RecordingObserver::StepName(t);
    if (t == at) *flag = true;
  }
};

// Both passes must end with exactly three outputs. With three jobs, files converted ahead by
// workers past the third must leave no output and no temporary file. The output folder is removed
// before each pass, so the run must create it again.
TEST_F(ConvertFixture, CancelDuringTheThirdOfTenFinishesTheThird) {
  std::vector<std::string> files;
  for (int i = 0; i < 10; ++i) files.push_back(Photo("p" + std::to_string(i) + ".jpg", 40, 30, i));
  for (int jobs : {1, 3}) {
    fs::remove_all(dir / "out");
    CancellingObserver o;
    o.flag = &cancel;
    o.at = "Processing Files - 3 of 10";
    // The previous pass left the flag set.
    cancel = false;
    TBatchOptions opt;
    opt.Jobs = jobs;
    TBatchResult r = BatchRun(s, files, o, prompter, cancel, opt);
    EXPECT_EQ(r.End, TBatchEnd::Cancelled);
    EXPECT_EQ(r.ProducedFiles.size(), 3u) << jobs;
    EXPECT_TRUE(FileExists(dir / "out/filename_03.jpg"));
    EXPECT_FALSE(FileExists(dir / "out/filename_04.jpg"));
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir / "out")) ++entries;
    EXPECT_EQ(entries, 3) << "no temporary files stay behind";
    EXPECT_EQ(o.Calls.back(), "log:Processing Canceled!");
  }
}

// Keeps a parallel run's step reports, which come from its workers.
struct StageRecorder : test::RecordingObserver {
  std::mutex Mutex;
  std::map<int, std::vector<std::string>> Stages;  // per file: "<stage number> <path>"
  void FileStage(int file, TFileStage stage, const std::string& path) override {
    std::lock_guard lock(Mutex);
    Stages[file].push_back(std::to_string(static_cast<int>(stage)) + " " + path);
  }
};

// The one-job pass must come first, because the two-job pass compares its log against the log kept
// from it.
TEST_F(ConvertFixture, WorkersReportEachStepOfTheirFilesAndTheLogStaysThatOfOneJob) {
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) files.push_back(Photo("p" + std::to_string(i) + ".jpg", 900, 600, i));
  files.push_back(dir / "in/missing.jpg");
  s.UseTextWatermark = true;
  s.WatermarkText = "Kestrel";
  s.OutRename = false;
  std::vector<std::string> oneJobLog;
  for (int jobs : {1, 2}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir / "out");
    StageRecorder o;
    TBatchOptions opt;
    opt.Jobs = jobs;
    BatchRun(s, files, o, prompter, cancel, opt);
    if (jobs == 1) {
      // The file in hand is followed by its status lines and gauge, as always.
      EXPECT_TRUE(o.Stages.empty());
      oneJobLog = o.Log;
      continue;
    }
    EXPECT_EQ(o.Log, oneJobLog);
    // The label and the file gauge are left to the steps: the run's own
    // thread sends no status line and no file gauge after its start.
    auto starting = [&](const std::string& prefix) {
      return std::count_if(o.Calls.begin(), o.Calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(starting("status:"), 0);
    EXPECT_EQ(starting("file:"), 1);  // the empty gauge at the start
    ASSERT_EQ(o.Stages.size(), 5u);
    for (int i = 0; i < 4; ++i) {
      const std::string src = " " + files[static_cast<std::size_t>(i)];
      // OutRename is off, so each output keeps its source's name. Only the stage numbered 5
      // carries the target path; every other stage carries the source path.
      const std::string target = " " + (dir / ("out/p" + std::to_string(i) + ".jpg"));
      EXPECT_EQ(o.Stages[i], (std::vector<std::string>{"0" + src, "1" + src, "2" + src, "3" + src, "4" + src,
                                                       "5" + target, "6" + src}))
          << i;
    }
    const std::string missing = " " + files[4];
    // The missing file reports stages 0 and 1 and then goes straight to 6, with no stage in
    // between.
    EXPECT_EQ(o.Stages[4], (std::vector<std::string>{"0" + missing, "1" + missing, "6" + missing}));
  }
}

TEST_F(ConvertFixture, OverwriteRulesInTheSourceFolder) {
  s.OutFolderSame = true;
  s.OutRename = false;
  s.OutOverwrite = TOverwrite::ReplaceUnlessSource;  // overwrite unless the target is the source itself
  auto a = Photo("a.jpg", 900, 600);
  std::string before = ReadFile(a);
  Run({a});
  EXPECT_EQ(ReadFile(a), before);
  EXPECT_TRUE(observer.LogHas("a.jpg Exists, skipping."));
  s.ImgFormat = TImgFormat::Png;  // another target: converted, and an existing PNG is overwritten
  test::WriteFile(dir / "in/a.png", "old");
  Run({a});
  EXPECT_EQ(SizeOf(dir / "in/a.png"), (TSize{450, 300}));
  s.OutOverwrite = TOverwrite::Skip;
  // The first run logged the same skip line, so the log is cleared to make the check depend on
  // this run alone.
  observer.Log.clear();
  Run({a});
  EXPECT_TRUE(observer.LogHas("a.jpg Exists, skipping."));
  s.ImgFormat = TImgFormat::Jpeg;
  s.OutOverwrite = TOverwrite::Replace;  // the source itself is replaced, atomically
  Run({a});
  EXPECT_EQ(SizeOf(a), (TSize{450, 300}));
}

// Every expected size fits a 640x480 box. 700x200 with aspect kept gives 640 by 200*640/700 =
// 182.9, rounded to 183. 50x40 may be enlarged: min(640/50, 480/40) = 12, which gives 600x480.
// Without aspect, the picture is stretched to the full box.
TEST_F(ConvertFixture, ResizeDecisions) {
  struct Case {
    int w, h;
    bool aspect, onlySmaller;
    TSize expected;
  } cases[] = {
      {300, 200, true, true, {300, 200}},   {700, 200, true, true, {640, 183}}, {700, 200, false, true, {640, 480}},
      {640, 300, true, true, {640, 300}},   {50, 40, true, false, {600, 480}},  {300, 200, false, false, {640, 480}},
  };
  s.ImgResize = TImgResize::Small;
  int i = 0;
  for (const auto& c : cases) {
    s.ImgAspect = c.aspect;
    s.ImgOnlySmaller = c.onlySmaller;
    s.ImgFormat = TImgFormat::Png;
    // All cases write into the same folder and numbering starts again at _01 on each run, so each
    // case needs its own base name.
    s.OutFileName = "r" + std::to_string(i++);
    // The same source path is written again for each case with that case's size.
    auto src = Photo("r.png", c.w, c.h);
    Run({src});
    EXPECT_EQ(SizeOf(dir / ("out/" + s.OutFileName + "_01.png")), c.expected) << c.w << "x" << c.h;
  }
}

TEST_F(ConvertFixture, EachFileStartsFromFreshFormatParameters) {
  auto gray = dir / "in/gray.jpg";
  test::SaveGrayJpeg(test::GradientImage(60, 40), gray);
  auto colour = Photo("colour.jpg", 60, 40, 5);
  Run({gray, colour});
  TImageComponent c;
  test::LoadImage(c, dir / "out/filename_02.jpg");
  // The expected value is the colour space of a colour JPEG, not the one the gray file before it
  // had.
  EXPECT_EQ(c.FormatParams().JpegColorSpace, 2) << "the second output must not inherit the gray colour space";
  EXPECT_EQ(c.FormatParams().SamplesPerPixel, 3);
}

TEST_F(ConvertFixture, ParallelRunsGiveIdenticalResults) {
  // 40 files with collisions: a second "x.jpg" in another folder, and a file
  // whose output name is another listed file.
  fs::create_directories(dir / "in/sub");
  std::vector<std::string> files;
  for (int i = 0; i < 36; ++i) files.push_back(Photo("p" + std::to_string(i) + ".jpg", 120 + i * 7, 90 + i * 3, i));
  files.push_back(Photo("x.jpg", 500, 400, 77));
  files.push_back(Photo("sub/x.jpg", 400, 500, 78));
  files.push_back(Photo("y.png", 300, 300, 79));
  files.push_back(dir / "in/nothing.jpg");  // missing: fails in both runs
  s.OutRename = false;
  // Each run writes into its own folder. The observer is replaced so each run keeps only its own
  // log.
  auto runInto = [&](const std::string& out, int jobs) {
    s.OutFolderName = dir / out;
    observer = test::RecordingObserver{};
    TBatchResult r = Run(files, jobs);
    std::vector<std::string> log;
    for (auto l : observer.Log) {
      // Every occurrence of the output folder becomes "OUT", so the two runs' logs can be
      // compared. The search starts again from the beginning each time, and the loop still ends
      // because "OUT" does not contain the folder path.
      for (auto p = l.find(dir / out); p != std::string::npos; p = l.find(dir / out)) l.replace(p, (dir / out).size(), "OUT");
      log.push_back(l);
    }
    std::vector<std::string> produced;
    // Cutting off the folder prefix leaves names such as "/p0.jpg".
    for (const auto& p : r.ProducedFiles) produced.push_back(p.substr((dir / out).size()));
    return std::make_pair(log, produced);
  };
  auto [seqLog, seqProduced] = runInto("seq", 1);
  auto [parLog, parProduced] = runInto("par", 4);
  EXPECT_EQ(seqLog, parLog);
  EXPECT_EQ(seqProduced, parProduced);
  // in/x.jpg and in/sub/x.jpg both name out/x.jpg, so the second one is skipped.
  EXPECT_TRUE(std::find(seqLog.begin(), seqLog.end(), "x.jpg Exists, skipping.") != seqLog.end());
  int compared = 0;
  for (auto& e : fs::directory_iterator(dir / "seq")) {
    std::string name = e.path().filename();
    EXPECT_EQ(ReadFile(e.path()), ReadFile(dir / ("par/" + name))) << name;
    ++compared;
  }
  // 36 p-files, plus x.jpg, plus y.png makes 38. The second x.jpg is skipped and the missing file
  // fails.
  EXPECT_EQ(compared, 38);
}

// a.png's output would be b.jpg, which is also in the list, so a.png is refused and b.jpg is
// converted onto itself. Resizing is off, so b.jpg keeps its 30x20 size.
TEST_F(ConvertFixture, AnOutputNamedLikeAnotherListedFileIsRefusedItsOwnSourceFollowsTheRule) {
  // a.png -> b.jpg (same folder, every output named b.jpg), and b.jpg is
  // itself listed: writing a.png's output would destroy b.jpg before it is
  // read. b.jpg's own target is its source: overwriting it is allowed here.
  s.OutFolderSame = true;
  s.OutRename = true;
  s.OutFileName = "b";
  s.OutSuffix = static_cast<TSuffixKind>(99);  // no suffix: every output is named b.jpg
  s.OutOverwrite = TOverwrite::Replace;
  s.ImgResize = TImgResize::None;
  auto a = Photo("a.png", 80, 60, 1);
  auto b = dir / "in/b.jpg";
  for (int jobs : {1, 4}) {
    // b.jpg is written again before each pass, so the four-job pass starts from the same file as
    // the one-job pass.
    test::SaveImage(test::GradientImage(30, 20, 2), b);
    TBatchResult r = Run({a, b}, jobs);
    EXPECT_EQ(SizeOf(b), (TSize{30, 20})) << jobs;
    ASSERT_EQ(r.Files.size(), 2u);
    EXPECT_EQ(r.Files[0].What, TFileOutcome::Failed);
    EXPECT_EQ(r.Files[0].Error, a + ": would replace b.jpg, another picture of this batch");
    EXPECT_EQ(r.Files[1].What, TFileOutcome::Converted) << jobs;
    EXPECT_EQ(r.Errors, 1);
  }
}

// Each pass starts from a fresh in/ folder. a.jpg would be renamed to filename_01.jpg and
// filename_01.jpg to filename_02.jpg, and both names are listed pictures, so both are refused.
// filename_02.jpg goes to the new name filename_03.jpg.
TEST_F(ConvertFixture, RenamingInItsOwnFolderNeverWritesOverAnotherPictureOfTheBatch) {
  // a.jpg would become filename_01.jpg, which is the next picture of the
  // list; that one would become filename_02.jpg, the third. Each picture has
  // its own size, so a copy of another one shows.
  s.OutFolderSame = true;
  s.OutRename = true;
  s.ImgResize = TImgResize::None;
  struct Case {
    const char* what;
    TImgFormat format;
    TOverwrite overwrite;
  } cases[] = {{"convert, overwrite unless original", TImgFormat::Jpeg, TOverwrite::ReplaceUnlessSource},
               {"convert, overwrite", TImgFormat::Jpeg, TOverwrite::Replace},
               {"copy only, overwrite", TImgFormat::Same, TOverwrite::Replace},
               {"copy only, skip", TImgFormat::Same, TOverwrite::Skip}};
  for (const auto& c : cases)
    for (int jobs : {1, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
      fs::remove_all(dir / "in");
      fs::create_directories(dir / "in");
      auto a = Photo("a.jpg", 60, 40, 1);
      auto f1 = Photo("filename_01.jpg", 50, 30, 2);
      auto f2 = Photo("filename_02.jpg", 40, 20, 3);
      const std::string before1 = ReadFile(f1);
      s.ImgFormat = c.format;
      s.OutOverwrite = c.overwrite;
      observer = test::RecordingObserver{};
      TBatchResult r = Run({a, f1, f2}, jobs);
      EXPECT_EQ(r.End, TBatchEnd::Completed);
      EXPECT_EQ(ReadFile(f1), before1);
      EXPECT_EQ(SizeOf(a), (TSize{60, 40}));
      EXPECT_EQ(SizeOf(dir / "in/filename_03.jpg"), (TSize{40, 20}));
      ASSERT_EQ(r.Files.size(), 3u);
      EXPECT_EQ(r.Files[0].Error, a + ": would replace filename_01.jpg, another picture of this batch");
      EXPECT_EQ(r.Files[1].Error, f1 + ": would replace filename_02.jpg, another picture of this batch");
      EXPECT_EQ(r.Files[0].What, TFileOutcome::Failed);
      EXPECT_EQ(r.Files[1].What, TFileOutcome::Failed);
      EXPECT_EQ(r.Errors, 2);
      EXPECT_TRUE(observer.LogHas("  Failed: " + r.Files[0].Error));
      EXPECT_EQ(observer.Log.back(), "Finished with 2 errors");
      // Only in the JPEG cases is the third picture itself checked afterwards; the copy-only cases
      // do not check it.
      if (c.format == TImgFormat::Jpeg) {
        EXPECT_EQ(SizeOf(f2), (TSize{40, 20}));  // converted; a moved one has gone
      }
    }
}

// A refused run makes no observer call, produces no file outcome and does not create the output
// folder. The reason is only checked for its start, because the tail can vary, such as the
// decoder's message.
TEST_F(ConvertFixture, APresetThatCannotRunStopsBeforeAnyFileNamingWhy) {
  auto a = Photo("a.jpg", 60, 40);
  test::WriteFile(dir / "in/mark.png", "no picture in here");
  struct Case {
    bool imageMark;
    std::string markPath, nameTemplate, reasonStart;
  } cases[] = {
      {true, dir / "in/gone.png", "filename", "Watermark Image NOT FOUND: " + (dir / "in/gone.png")},
      {true, "", "filename", "Watermark Image NOT FOUND: "},
      {true, dir / "in/mark.png", "filename", "Watermark image cannot be read: " + (dir / "in/mark.png") + ": "},
      {true, dir / "in", "filename", "Watermark image cannot be read: " + (dir / "in") + ": "},
      {false, "", "../escaped", "OutFileName: the renaming template \"../escaped\""},
      {false, "", "..", "OutFileName: "},
  };
  s.OutFolderName = dir / "fresh";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markPath + " " + c.nameTemplate);
    s.UseImageWatermark = c.imageMark;
    s.WatermarkImage = c.markPath;
    s.OutFileName = c.nameTemplate;
    observer = test::RecordingObserver{};
    TBatchResult r = Run({a});
    EXPECT_EQ(r.End, TBatchEnd::Refused);
    EXPECT_EQ(r.Reason.rfind(c.reasonStart, 0), 0u) << r.Reason;
    EXPECT_TRUE(r.Files.empty());
    EXPECT_TRUE(observer.Calls.empty());
    EXPECT_FALSE(fs::exists(dir / "fresh"));
    // This checks that the "../escaped" template wrote nothing outside the output folder.
    EXPECT_FALSE(fs::exists(dir / "escaped_01.jpg"));
  }
  // Without renaming the template is not used, and a readable mark is drawn.
  test::SaveImage(test::GradientImage(10, 10, 4), dir / "in/mark.png");
  s.UseImageWatermark = true;
  s.WatermarkImage = dir / "in/mark.png";
  s.OutRename = false;
  TBatchResult r = Run({a});
  EXPECT_EQ(r.End, TBatchEnd::Completed);
  EXPECT_EQ(r.Errors, 0);
  EXPECT_TRUE(FileExists(dir / "fresh/a.jpg"));
}

// With the Digits1 suffix, sources[k] gets the output name filename_<k+1>.jpg, which is
// sources[k+1]. For example, filename_0.jpg maps to filename_1.jpg. That gives n-1 = 59999
// clashes. The last source maps to filename_60000.jpg, which is not listed, so its entry is empty.
TEST(PlanBatch, FindsEveryClashInLinearTime) {
  // 60000 files in one folder, each named like the output of the one before
  // it: comparing every target with every source would take minutes.
  TImgSettings s;
  s.OutFolderSame = true;
  s.OutRename = true;
  s.OutSuffix = TSuffixKind::Digits1;  // filename_1, filename_2, ...
  s.ImgFormat = TImgFormat::Jpeg;
  TempDir dir;
  std::vector<std::string> sources;
  const int n = 60000;
  for (int i = 0; i < n; ++i) sources.push_back(dir / ("filename_" + std::to_string(i) + ".jpg"));
  auto start = std::chrono::steady_clock::now();
  TBatchPlan plan = PlanBatch(s, sources);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(plan.ClashCount, n - 1);
  EXPECT_TRUE(plan.Clashes.back().empty());
  EXPECT_EQ(plan.Clashes[0], sources[0] + ": would replace filename_1.jpg, another picture of this batch");
  EXPECT_LT(seconds, 5.0);
}

// Notes, at each file-system flush, whether the run had already reported its end.
struct EndWatch : test::FlushRecorder {
  test::ScriptedPrompter& Prompter;
  std::vector<bool> ReportedAtSync;
  explicit EndWatch(test::ScriptedPrompter& prompter) : Prompter(prompter) {}
  // A true entry means the run had already shown its completion message when this flush happened.
  int SyncFileSystem(int fd, const std::string& folder) override {
    ReportedAtSync.push_back(!Prompter.Shown.empty());
    return FlushRecorder::SyncFileSystem(fd, folder);
  }
};

// New outputs are not flushed one by one: the run flushes their file system
// once, before it says it is complete. An output that replaces a file is
// flushed before it takes that file's place.
TEST_F(ConvertFixture, NewOutputsAreFlushedOnceReplacementsEachBeforeTheirRename) {
  const std::vector<std::string> files{Photo("a.jpg", 60, 40, 1), Photo("b.jpg", 60, 40, 2), Photo("c.jpg", 60, 40, 3)};
  const std::vector<std::string> targets{dir / "out/filename_01.jpg", dir / "out/filename_02.jpg",
                                         dir / "out/filename_03.jpg"};
  // Each block's recorder exists only for the one run inside it.
  for (int jobs : {1, 2}) {
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    s.OutOverwrite = TOverwrite::Skip;
    {
      prompter.Shown.clear();
      EndWatch flushes(prompter);
      TBatchResult r = Run(files, jobs);
      EXPECT_EQ(r.Errors, 0);
      // The Skip pass writes into an empty folder, so every output is new: no per-file fsync, and
      // one syncfs before the end is reported.
      EXPECT_EQ(flushes.Count("fsync"), 0) << jobs;
      EXPECT_EQ(flushes.Count("syncfs"), 1) << jobs;
      EXPECT_EQ(flushes.ReportedAtSync, std::vector<bool>{false}) << jobs;
    }
    // The first pass left all three targets in place, so in this pass each output replaces one.
    // Each is flushed by fsync, and the flushes come in list order even with two jobs.
    s.OutOverwrite = TOverwrite::Replace;
    {
      prompter.Shown.clear();
      EndWatch flushes(prompter);
      TBatchResult r = Run(files, jobs);
      EXPECT_EQ(r.Errors, 0);
      std::vector<std::string> flushed;
      for (const auto& call : flushes.Calls())
        if (call.rfind("fsync ", 0) == 0) flushed.push_back(call.substr(6));
      EXPECT_EQ(flushed, targets) << jobs;
      EXPECT_LE(flushes.Count("syncfs"), 1) << jobs;
      EXPECT_EQ(std::count(flushes.ReportedAtSync.begin(), flushes.ReportedAtSync.end(), true), 0) << jobs;
    }
  }
}

// The file-size limit makes the write of the PNG fail partway, the way a full disk would. SIGXFSZ
// is ignored so that going over the limit returns an error instead of ending the test process.
TEST_F(ConvertFixture, AFailingSaveLeavesTheOldFileAndNoTemporary) {
  s.OutRename = false;
  s.OutOverwrite = TOverwrite::Replace;
  s.ImgResize = TImgResize::None;
  s.ImgFormat = TImgFormat::Png;
  auto a = Photo("a.png", 400, 400, 9);
  test::WriteFile(dir / "out/a.png", "previous output");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;  // like a full disk
  ::setrlimit(RLIMIT_FSIZE, &small);
  TBatchResult r = Run({a});
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.Errors, 1);
  EXPECT_EQ(ReadFile(dir / "out/a.png"), "previous output");
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir / "out")) ++entries;
  // The only entry is the old a.png; no temporary file is left next to it.
  EXPECT_EQ(entries, 1);
}

// A JPEG whose Exif says "turn 90 degrees clockwise to view", with a GPS position.
std::string PhoneJpeg(const std::string& path) {
  // An 80x60 picture: after auto-rotation the output is 60x80.
  TImageComponent c;
  c.Bitmap() = test::GradientImage(80, 60);
  std::vector<std::uint8_t> exif{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                 2, 0,                                         // two entries
                                 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0,     // Orientation 6
                                 0x25, 0x88, 4, 0, 1, 0, 0, 0, 38, 0, 0, 0,    // GPS IFD at 38
                                 0, 0, 0, 0,
                                 1, 0, 0x01, 0, 2, 0, 2, 0, 0, 0, 'N', 0, 0, 0,  // GPSLatitudeRef "N"
                                 0, 0, 0, 0};
  // The stored Exif block leaves out the six-byte "Exif\0\0" prefix.
  c.FormatParams().Metadata.Exif.assign(exif.begin() + 6, exif.end());  // the block without "Exif\0\0"
  c.SaveToFileJpeg(path);
  return path;
}

// Three runs on the same source. The default run rotates the picture, resets the orientation to 1
// and keeps GPS. The second run keeps the orientation and removes GPS. The third run drops the
// Exif block altogether.
TEST_F(ConvertFixture, CameraOrientationAndMetadataOptions) {
  auto phone = PhoneJpeg(dir / "in/phone.jpg");
  s.ImgResize = TImgResize::None;
  s.OutRename = false;
  Run({phone});  // ImgAutoRotate defaults to on
  TImageComponent c;
  test::LoadImage(c, dir / "out/phone.jpg");
  EXPECT_EQ(c.Bitmap().Width(), 60);
  EXPECT_EQ(c.Bitmap().Height(), 80);
  const TJpegMarker* exif = FindExifMarker(c.FormatParams().JpegMarkers);
  ASSERT_TRUE(exif);
  EXPECT_EQ(ExifOrientation(exif->Data), 1);
  EXPECT_TRUE(HasExifGps(exif->Data));

  s.ImgAutoRotate = false;
  s.KeepMetadata = TMetadataRule::NoGps;
  // out/phone.jpg is left from the first run, so a run without Replace would skip it.
  s.OutOverwrite = TOverwrite::Replace;
  Run({phone});
  test::LoadImage(c, dir / "out/phone.jpg");
  EXPECT_EQ(c.Bitmap().Width(), 80);
  exif = FindExifMarker(c.FormatParams().JpegMarkers);
  ASSERT_TRUE(exif);
  EXPECT_EQ(ExifOrientation(exif->Data), 6);
  EXPECT_FALSE(HasExifGps(exif->Data));

  s.KeepMetadata = TMetadataRule::Strip;
  Run({phone});
  test::LoadImage(c, dir / "out/phone.jpg");
  EXPECT_EQ(FindExifMarker(c.FormatParams().JpegMarkers), nullptr);
}

TEST_F(ConvertFixture, WebpOutput) {
  s.ImgFormat = TImgFormat::Webp;
  s.WebpQuality = 100;  // lossless
  s.ImgResize = TImgResize::None;
  auto a = Photo("a.png", 50, 40, 4);
  Run({a});
  TImageComponent back, original;
  test::LoadImage(back, dir / "out/filename_01.webp");
  test::LoadImage(original, a);
  ASSERT_FALSE(back.Aborting()) << back.LastError();
  // ASSERT stops at the first pixel that differs, rather than reporting all 2000 of them.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(back.Bitmap().PixelAt(x, y), original.Bitmap().PixelAt(x, y));
}

// 1600x1200 into a 100x100 box: the scale is min(100/1600, 100/1200) = 0.0625, which gives 100x75.
TEST_F(ConvertFixture, FastResizeDecodesScaledJpegs) {
  s.FastResize = true;
  s.ImgResize = TImgResize::Custom;
  s.ImgWidth = 100;
  s.ImgHeight = 100;
  auto a = Photo("big.jpg", 1600, 1200);
  Run({a});
  EXPECT_EQ(SizeOf(dir / "out/filename_01.jpg"), (TSize{100, 75}));
}

TEST_F(ConvertFixture, PreviewFirstImage) {
  auto a = Photo("a.jpg", 4000, 3000);
  TConvertContext ctx;
  EXPECT_EQ(PreviewFirstImage(s, {a}, ctx, observer), "");
  EXPECT_EQ(ctx.Work.Bitmap().Width(), 450);
  EXPECT_EQ(ctx.Work.Bitmap().Height(), 338);
  EXPECT_FALSE(FileExists(dir / "out/filename_01.jpg"));
  // The same context is reused. A failed read returns the message and leaves the work bitmap
  // empty.
  std::string error = PreviewFirstImage(s, {dir / "in/none.jpg"}, ctx, observer);
  EXPECT_EQ(error.rfind("Could not read " + (dir / "in/none.jpg"), 0), 0u) << error;
  EXPECT_TRUE(ctx.Work.Bitmap().Empty());
}

// 301x203 into a 97x97 box: the scale is 97/301 = 0.322, and the height 203*0.322 = 65.4 rounds to
// 65.
TEST_F(ConvertFixture, ResamplingFilterChoiceIsTheSameForAnyJobCount) {
  // Stripes and a gradient, so every kernel leaves its own trace.
  TWorkBitmap b;
  b.Allocate(301, 203, pf24Bit);
  for (int y = 0; y < 203; ++y)
    for (int x = 0; x < 301; ++x)
      b.SetPixel(x, y, (x / 3 + y / 5) % 2 ? MakeRGB(250, std::uint8_t(y), 20) : MakeRGB(10, 40, std::uint8_t(x)));
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(dir / ("in/s" + std::to_string(i) + ".png"));
    test::SaveImage(b, files.back());
  }
  s.ImgFormat = TImgFormat::Png;
  s.ImgResize = TImgResize::Custom;
  s.ImgWidth = 97;
  s.ImgHeight = 97;
  std::vector<std::string> outputs;
  for (TImgFilter filter : {TImgFilter::Bell, TImgFilter::Lanczos3, TImgFilter::Mitchell}) {
    s.ImgFilter = filter;
    // A base name for each filter keeps its outputs apart inside the out1 and out2 folders, which
    // all three filters share.
    s.OutFileName = "f" + std::to_string(static_cast<int>(filter));
    for (int jobs : {1, 2}) {
      s.OutFolderName = dir / ("out" + std::to_string(jobs));
      Run(files, jobs);
    }
    for (int i = 1; i <= 4; ++i) {
      const std::string name = s.OutFileName + "_0" + std::to_string(i) + ".png";
      const std::string one = ReadFile(dir / ("out1/" + name));
      ASSERT_FALSE(one.empty()) << name;
      EXPECT_TRUE(one == ReadFile(dir / ("out2/" + name))) << name << ": 1 job and 2 jobs differ";
    }
    EXPECT_EQ(SizeOf(dir / ("out1/" + s.OutFileName + "_01.png")), (TSize{97, 65}));
    outputs.push_back(ReadFile(dir / ("out1/" + s.OutFileName + "_01.png")));
  }
  // The three filters must each give different bytes; otherwise, the choice of filter would not be
  // shown to reach the resampling.
  EXPECT_TRUE(outputs[0] != outputs[1]);
  EXPECT_TRUE(outputs[0] != outputs[2]);
  EXPECT_TRUE(outputs[1] != outputs[2]);
}

}  // namespace
}  // namespace pictaro
