// What a failed or damaged picture tells a script: the "code" of --json
// failure lines, warnings in the run's log, and --max-pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::RunResult;
using test::TempDir;

// Each test gets a private home and settings folder. Outputs go to folders inside home and are
// renamed filename_NN.jpg by default.
struct ReadErrorCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) {
    args.insert(args.begin(), test::PictaroBinary());
    return RunProgram(args, "", {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  }
  // The --json line whose source is `path`.
  static std::string LineOf(const std::string& out, const std::string& path) {
    // Looks for the JSON line that starts with this source path. It returns an empty string if
    // there is none, and the rest of the text if no newline follows, because substr stops at the
    // end.
    const auto at = out.find("{\"source\":\"" + path + "\"");
    if (at == std::string::npos) return {};
    return out.substr(at, out.find('\n', at) - at);
  }
};

TEST_F(ReadErrorCli, JsonFailureLinesCarryTheCode) {
  test::SaveImage(test::GradientImage(40, 30), home / "good.png");
  // Two bad inputs: text under a .png name, and the first half of a valid PNG.
  test::WriteFile(home / "text.png", "this is a text file, not a picture");
  const std::string png = test::ReadFile(home / "good.png");
  test::WriteFile(home / "cut.png", png.substr(0, png.size() / 2));
  RunResult r =
      Pictaro({"convert", "--json", "--out", home / "o", home / "good.png", home / "text.png", home / "cut.png"});
  // One failed file makes the run exit 1, even though good.png was converted.
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  const std::string good = LineOf(r.Out, home / "good.png");
  EXPECT_NE(good.find("\"result\":\"converted\""), std::string::npos) << r.Out;
  // A successful line carries no "code" field at all.
  EXPECT_EQ(good.find("\"code\""), std::string::npos) << "no code on success: " << good;
  struct Case {
    const char* File;
    const char* Code;
  } cases[] = {{"text.png", "BadSignature"}, {"cut.png", "Truncated"}};
  for (const Case& c : cases) {
    const std::string line = LineOf(r.Out, home / c.File);
    EXPECT_NE(line.find("\"result\":\"failed\""), std::string::npos) << c.File << ": " << r.Out;
    EXPECT_NE(line.find(std::string("\"code\":\"") + c.Code + "\""), std::string::npos) << c.File << ": " << line;
  }
}

TEST_F(ReadErrorCli, WarningsOfAUsableFileReachTheLog) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  const std::string png = test::ReadFile(home / "a.png");
  // The last 12 bytes of a PNG are its end chunk (length, type, CRC). The file is still usable:
  // exit 0, a two-space indented warning, and an output file.
  test::WriteFile(home / "a.png", png.substr(0, png.size() - 12));  // the end chunk is gone
  RunResult r = Pictaro({"convert", "--out", home / "o", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("  Warning: " + (home / "a.png") + ": truncated PNG file"), std::string::npos) << r.Err;
  EXPECT_TRUE(test::FileExists(home / "o/filename_01.jpg"));
}

TEST_F(ReadErrorCli, MaxPixelsRefusesLargerPictures) {
  // 40 x 30 = 1200 pixels, which sets the limits used below.
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");  // 1200 pixels
  // Over the limit: failed with TooLarge, nothing written.
  RunResult r = Pictaro({"convert", "--json", "--max-pixels", "1199", "--out", home / "o", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_NE(r.Out.find("\"code\":\"TooLarge\""), std::string::npos) << r.Out;
  EXPECT_FALSE(test::FileExists(home / "o/filename_01.jpg"));
  // At the limit: converted.
  r = Pictaro({"convert", "--max-pixels", "1200", "--out", home / "p", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(test::FileExists(home / "p/filename_01.jpg"));
  // The suffix form 1M is accepted, but 12K and 1M5 are rejected further down.
  r = Pictaro({"convert", "--max-pixels", "1M", "--out", home / "q", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The other commands that read pictures.
  r = Pictaro({"info", "--max-pixels", "1000", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("image too large: 40 x 30"), std::string::npos) << r.Err;
  r = Pictaro({"info", "--max-pixels", "1200", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // image refuses as well and writes no output file.
  r = Pictaro({"image", home / "a.png", "-o", home / "b.png", "--max-pixels", "1000"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("image too large"), std::string::npos) << r.Err;
  EXPECT_FALSE(test::FileExists(home / "b.png"));
  // Values that are not a pixel count are usage errors.
  for (const char* bad : {"0", "-5", "abc", "12K", "1M5", ""}) {
    r = Pictaro({"convert", "--max-pixels", bad, "--out", home / "r", home / "a.png"});
    EXPECT_EQ(r.ExitCode, 2) << bad;
    EXPECT_NE(r.Err.find("--max-pixels"), std::string::npos) << bad << ": " << r.Err;
  }
}

}  // namespace
}  // namespace pictaro
