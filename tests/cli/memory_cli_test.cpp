// Memory of the command line: `info` reads headers only, a parallel run
// stays within its memory budget, and a picture that alone needs more than
// the budget fails with the reason. The pictures are huge in pixels and tiny
// on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

// A GIF whose screen and only frame claim w x h; its image data is a clear
// code and the end code, which only a decoder would find short.
const char* const kMakeGif = R"(
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80, 0, 0) + b'\0\0\0\xff\xff\xff'
data += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) + b'\x02\x01\x2c\x00\x3b'
open(path, 'wb').write(data)
)";

struct MemoryCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }
  // The converted files of a folder, by name.
  std::map<std::string, std::string> Outputs(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::directory_iterator(folder)) files[e.path().filename()] = test::ReadFile(e.path());
    return files;
  }
};

TEST_F(MemoryCli, InfoTellsAHugePictureFromItsHeadersAlone) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  test::MakeLargePng(home / "huge.png", 16000, 16000, -1);
  RunResult made = RunProgram({"/usr/bin/python3", "-c", kMakeGif, home / "huge.gif", "16000", "16000"});
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  ASSERT_LT(fs::file_size(home / "huge.png"), 1u << 20);
  // Decoded, each would take a gigabyte or more.
  RunResult r = Pictaro({"info", home / "huge.png", home / "huge.gif"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("file=" + (home / "huge.png") + "\nformat=PNG\nwidth=16000\nheight=16000\nBitsPerSample=8\n"
                       "SamplesPerPixel=1\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("file=" + (home / "huge.gif") + "\nformat=GIF\nwidth=16000\nheight=16000\n"), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("GifImageCount=1\n"), std::string::npos) << r.Out;
  if (!test::kSanitizerBuild) {
    EXPECT_LT(r.PeakKb, 200 * 1024) << "info decoded the pixels";
  }
}

TEST_F(MemoryCli, ParallelRunStaysWithinItsBudgetAndMatchesOneJob) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  // Each picture takes about 150 MB once decoded (colour and alpha planes):
  // two fit in a 250 MB budget only one after the other.
  fs::create_directories(home / "in");
  for (int i = 0; i < 3; ++i) test::MakeLargePng(home / ("in/p" + std::to_string(i) + ".png"), 6000, 6000, i);
  test::MakeLargePng(home / "in/small.png", 300, 200, 7);
  const std::vector<std::string> preset{"convert", "--preset", "website", "--set", "ImgFormat=4", "--quiet"};
  auto run = [&](const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> args = preset;
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--out", home / out, home / "in"});
    return Pictaro(args);
  };
  RunResult one = run("one", {"--jobs", "1", "--memory", "250"});
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  RunResult two = run("two", {"--jobs", "2", "--memory", "250"});
  ASSERT_EQ(two.ExitCode, 0) << two.Err;
  if (!test::kSanitizerBuild) {
    EXPECT_LT(two.PeakKb, 250 * 1024) << "two large pictures were decoded at the same time";
  }
  EXPECT_EQ(Outputs(home / "one"), Outputs(home / "two"));
  EXPECT_EQ(Outputs(home / "two").size(), 4u);
}

TEST_F(MemoryCli, PictureOverTheBudgetFailsWithTheReasonForAnyJobs) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  fs::create_directories(home / "in");
  test::MakeLargePng(home / "in/a_big.png", 6000, 6000);
  test::MakeLargePng(home / "in/b_small.png", 300, 200);
  for (const char* jobs : {"1", "2"}) {
    const std::string out = home / (std::string("out") + jobs);
    RunResult r = Pictaro({"convert", "--preset", "website", "--set", "ImgFormat=4", "--jobs", jobs, "--memory", "100",
                           "--out", out, home / "in"});
    EXPECT_EQ(r.ExitCode, 1) << jobs;
    EXPECT_NE(r.Err.find(home / "in/a_big.png" + ": needs about "), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(" MB of working memory, more than the memory budget of 100 MB"), std::string::npos) << r.Err;
    if (!test::kSanitizerBuild) {
      EXPECT_LT(r.PeakKb, 100 * 1024) << "the picture over the budget was decoded";
    }
    EXPECT_FALSE(test::FileExists(out + "/filename_01.png"));
    EXPECT_TRUE(test::FileExists(out + "/filename_02.png"));
  }
  EXPECT_EQ(Pictaro({"convert", "--memory", "0", home / "in"}).ExitCode, 2);
  EXPECT_EQ(Pictaro({"convert", "--memory", "12x", home / "in"}).ExitCode, 2);
  EXPECT_NE(Pictaro({"convert", "--help"}).Out.find("--memory MB"), std::string::npos);
}

}  // namespace
}  // namespace pictaro
