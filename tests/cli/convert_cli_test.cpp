#include <filesystem>
#include <gtest/gtest.h>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

struct ConvertCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) {
    args.insert(args.begin(), test::PictaroBinary());
    return RunProgram(args, "", {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  }
};

TEST_F(ConvertCli, WebsitePresetOverTheCorpusPhotos) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  fs::create_directories(home / "photos");
  int count = 0;
  for (auto& e : fs::directory_iterator(test::CorpusDir() + "/photos"))
    if (e.path().extension() == ".jpg" && count < 4) {
      fs::copy_file(e.path(), home / ("photos/" + e.path().filename().string()));
      ++count;
    }
  RunResult r = Pictaro({"convert", "--preset", "website", "--out", home / "web", home / "photos"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  for (int i = 1; i <= count; ++i) {
    TImageComponent c;
    test::LoadImage(c, home / ("web/filename_0" + std::to_string(i) + ".jpg"));
    ASSERT_FALSE(c.Aborting()) << i;
    // The fit truncates, so one side may come out a pixel short of the box.
    EXPECT_TRUE(c.Bitmap().Width() >= 449 || c.Bitmap().Height() >= 337) << i;
    EXPECT_LE(c.Bitmap().Width(), 450);
    EXPECT_LE(c.Bitmap().Height(), 338);
  }
  // A broken file: named on stderr with the reason, the others still done, exit 1.
  test::WriteFile(home / "photos/zz_broken.jpg", "not a jpeg at all");
  r = Pictaro({"convert", "--preset", "website", "--out", home / "web2", home / "photos"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("zz_broken.jpg"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("not a JPEG file"), std::string::npos) << r.Err;
  EXPECT_TRUE(test::FileExists(home / ("web2/filename_0" + std::to_string(count) + ".jpg")));
}

TEST_F(ConvertCli, JsonDryRunAndUsage) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  RunResult r = Pictaro({"convert", "--dry-run", "--out", home / "o", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find(home / "a.png -> " + (home / "o/filename_01.jpg") + ": convert"), std::string::npos) << r.Out;
  EXPECT_FALSE(test::FileExists(home / "o"));
  r = Pictaro({"convert", "--json", "--jobs", "2", "--set", "ImgFormat=4", "--out", home / "o", home / "a.png",
               home / "missing.png"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Out.find("{\"source\":\"" + (home / "a.png") + "\",\"target\":\"" + (home / "o/filename_01.png") +
                       "\",\"result\":\"converted\"}"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Err.find("missing.png"), std::string::npos);
  EXPECT_EQ(Pictaro({"convert"}).ExitCode, 2);
  EXPECT_EQ(Pictaro({"convert", "--jobs", "0", "x"}).ExitCode, 2);
  EXPECT_EQ(Pictaro({"convert", "--preset", "nope", "x"}).ExitCode, 2);
  r = Pictaro({"convert", "--help"});
  EXPECT_NE(r.Out.find("Example"), std::string::npos);
}

TEST_F(ConvertCli, FastIsFastResizeForThisRunOnly) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  fs::create_directories(home / "photos");
  fs::copy_file(test::CorpusDir() + "/photos/Kleiber_by_Lukas_Baubkus.jpg", home / "photos/k.jpg");
  const auto convert = [&](const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> args{"convert", "--preset", "website", "--out", home / out};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(home / "photos");
    RunResult r = Pictaro(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return test::ReadFile(home / (out + "/filename_01.jpg"));
  };
  const std::string fast = convert("fast", {"--fast", "--save"});
  ASSERT_FALSE(fast.empty());
  EXPECT_EQ(convert("set", {"--set", "FastResize=1"}), fast);
  // The photo is large enough for a reduced decode, so the default differs,
  // and --save did not store the option.
  EXPECT_NE(convert("full", {}), fast);
}

}  // namespace
}  // namespace pictaro
