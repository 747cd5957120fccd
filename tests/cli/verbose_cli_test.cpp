// --verbose on the commands with long work: the settings in force, then a
// line as each file starts, its stages with their times, a line as it ends.
#include <gtest/gtest.h>
#include <filesystem>
#include <regex>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunResult;
using test::TempDir;

struct VerboseCli : ::testing::Test {
  TempDir home;
  std::string a = home / "a.png";
  std::string b = home / "b.png";
  VerboseCli() {
    test::SaveImage(test::GradientImage(60, 40, 1), a);
    test::SaveImage(test::GradientImage(60, 40, 2), b);
  }
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }
};

// Each expected piece in `text` after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& p : pieces) {
    const std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << "\"" << p << "\" after offset " << at << " in:\n" << text;
    at = found + p.size();
  }
}

TEST_F(VerboseCli, ConvertTellsSettingsThenEachFilesStartStagesAndEnd) {
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const std::string out = home / (std::string("out") + jobs);
    // b's target is there already: its skip is told inside its own lines.
    const std::vector<std::string> run{"--jobs",   jobs,   "--preset", "email", "--name", "{name}_{n}",
                                       "--format", "webp", "--out",    out,     a,        b};
    std::vector<std::string> first{"convert"};
    first.insert(first.end(), run.begin(), run.end());
    ASSERT_EQ(Pictaro(first).ExitCode, 0);
    ASSERT_TRUE(std::filesystem::remove(out + "/a_1.webp"));
    std::vector<std::string> args{"convert", "--verbose"};
    args.insert(args.end(), run.begin(), run.end());
    RunResult r = Pictaro(args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    ExpectInOrder(r.Err,
                  {"pictaro convert: preset email, 2 files, " + std::string(jobs) +
                       (jobs == std::string("1") ? " job" : " jobs") + ", memory default; settings in force:\n",
                   "  ImgFormat=7  # webp - WebP\n", "  OutFileName={name}_{n}\n", "  OutOverwrite=0  # skip",
                   "[1/2] start " + a + "\n", "  Loading Image: " + a + "\n", "  Saving File: " + out + "/a_1.webp\n",
                   "[1/2] end after ", " s\n", "[2/2] start " + b + "\n", "  b.png Exists, skipping.\n",
                   "[2/2] end after ", "skipped " + b + ": " + out + "/b_2.webp exists\n",
                   "Finished: 1 converted, 1 skipped (target exists), 0 errors"});
    // Every stage line carries its time from the file's start.
    EXPECT_TRUE(std::regex_search(r.Err, std::regex(R"(\n  \+[0-9]+\.[0-9]{3} s  Saving File: )"))) << r.Err;
    EXPECT_TRUE(std::regex_search(r.Err, std::regex(R"(\[1/2\] end after [0-9]+\.[0-9]{3} s\n)"))) << r.Err;
  }
}

// A file converted ahead on a worker thread is told when the run takes it;
// its stages keep the worker's times, so the time from loading to saving is
// the decoding and resampling the worker did, not the instant of telling.
TEST_F(VerboseCli, StagesOfFilesMadeAheadKeepTheWorkersTimes) {
  test::MakeLargePng(home / "big1.png", 6000, 4000, 1);
  test::MakeLargePng(home / "big2.png", 6000, 4000, 2);
  RunResult r = Pictaro({"convert", "--verbose", "--jobs", "2", "--preset", "email", "--out", home / "o",
                         home / "big1.png", home / "big2.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string second = r.Err.substr(r.Err.find("[2/2] start"));
  std::smatch loading, saving;
  ASSERT_TRUE(std::regex_search(second, loading, std::regex(R"(\+([0-9.]+) s  Loading Image)"))) << second;
  ASSERT_TRUE(std::regex_search(second, saving, std::regex(R"(\+([0-9.]+) s  Saving File)"))) << second;
  EXPECT_GE(std::stod(saving[1]) - std::stod(loading[1]), 0.02) << second;
  EXPECT_EQ(std::stod(loading[1]), 0.0) << second;  // timed from the worker's first stage
}

TEST_F(VerboseCli, GalleryTellsSettingsThenEachImage) {
  RunResult r =
      Pictaro({"gallery", "--verbose", "--jobs", "1", "--set", "PageStyle=modern", "--out", home / "web", a, b});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ExpectInOrder(r.Err, {"pictaro gallery: 2 images, 1 job, memory default; settings in force:\n",
                        "  PageStyle=1  # modern - ", "[1/2] start " + a + "\n", "[1/2] end after ",
                        "[2/2] start " + b + "\n", "[2/2] end after ", "Processing Completed!\n"});
}

TEST_F(VerboseCli, QuietAndVerboseTogetherAreRefused) {
  for (const char* command : {"convert", "gallery"}) {
    RunResult r = Pictaro({command, "--quiet", "--verbose", "--out", home / "o", a});
    EXPECT_EQ(r.ExitCode, 2) << command;
    EXPECT_NE(r.Err.find("choose one of --quiet and --verbose"), std::string::npos) << r.Err;
  }
}

}  // namespace
}  // namespace pictaro
