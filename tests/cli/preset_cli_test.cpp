/*
 * Runs the pictaro binary for the summary, preset, help and version commands, and checks the
 * printed text, the exit codes and the stored KSPictaro.ini. Every run goes through the fixture's
 * Pictaro helper, which gives it a private home and settings folder, so each test starts with no
 * stored settings. Running preset set and then preset show checks that a change is stored and read
 * back, and preset reset checks which presets get their built-in values again. The exit codes
 * checked are 0 for success, 2 for a usage error and 1 when the settings file cannot be written.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::RunResult;
using test::TempDir;

// Runs pictaro with its own settings folder and home.
struct PictaroCli : ::testing::Test {
  TempDir home;
  // Declared after home on purpose: members are built in declaration order, and this one reads
  // home's path.
  std::string config = home / "config";
  RunResult Pictaro(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), test::PictaroBinary());
    // XDG_CONFIG_HOME is set to empty, so the only settings folder this run is given is the one in
    // PICTARO_CONFIG_DIR.
    return RunProgram(args, input, {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + config, "XDG_CONFIG_HOME="});
  }
  // The website summary below expects home/Pictures as its output folder, so the folder is created
  // for every test.
  PictaroCli() { std::filesystem::create_directory(home / "Pictures"); }
};

TEST_F(PictaroCli, SummaryOfTheWebsitePresetForTwelveFiles) {
  std::vector<std::string> args{"summary", "--preset", "website"};
  // The twelve files are empty: summary still succeeds, and it counts them without needing
  // readable picture data.
  for (int i = 1; i <= 12; ++i) {
    test::WriteFile(home / ("p" + std::to_string(i) + ".jpg"), "");
    args.push_back(home / ("p" + std::to_string(i) + ".jpg"));
  }
  RunResult r = Pictaro(args);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // The website preset is expected to give 450x338, JPEG at 80%, 24-bit color, "filename" plus
  // two-digit numbers, and skipping of existing files.
  EXPECT_EQ(r.Out,
            "The 12 images you have selected will be converted using the following settings:\n\n"
            "Size: 450x338\n\nFormat: *.jpg - JPEG Bitmap\nQuality: 80%\n"
            "Colors: 16.7 million colors (24 bit)\n\n"
            "Renaming: Custom, \"filename\" + 2-Digit Numbers - (01,02,03,...) - Default\n"
            "Example rename: filename_01.jpg, filename_02.jpg, \n"
            "Filename Case: Same (No Change)\n\n"
            "Output Folder: " + home.Path() + "/Pictures\n\n"
            "If File Exists: Skip, Do not Overwrite\n\n"
            "Click Finish to process the file(s).\n");
}

TEST_F(PictaroCli, SummaryCountsTheImagesOfAFolderAndTakesSets) {
  std::filesystem::create_directories(home / "album/sub");
  // Five names, but only a.JPG and b.png should count: an upper-case extension still counts, a
  // text file and a dot-file do not, and sub/ is only entered with --recurse.
  for (const char* f : {"a.JPG", "b.png", "notes.txt", ".hidden.jpg", "sub/c.gif"}) test::WriteFile(home / ("album/" + std::string(f)), "");
  // The CD preset with ImgResize=0 is expected to give 640x480 at 100%, and OutFileName=x should
  // turn the rename example into x_01.jpg.
  RunResult r = Pictaro({"summary", "--preset", "CD", "--set", "ImgResize=0", "--set", "OutFileName=x", home / "album"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // rfind(prefix, 0) == 0 tests whether the text starts with the prefix.
  EXPECT_EQ(r.Out.rfind("The 2 images", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("Size: 640x480\n"), std::string::npos);
  EXPECT_NE(r.Out.find("Quality: 100%"), std::string::npos);
  EXPECT_NE(r.Out.find("x_01.jpg"), std::string::npos);
  r = Pictaro({"summary", "--recurse", home / "album"});
  // With --recurse, sub/c.gif is added to the two files found before, which gives 3.
  EXPECT_EQ(r.Out.rfind("The 3 images", 0), 0u) << r.Out;
}

TEST_F(PictaroCli, PresetSetStoresAndShowReadsBack) {
  // The value has a space and a non-ASCII letter, and it must come back unchanged.
  RunResult r = Pictaro({"preset", "set", "email", "ImgQuality=91", "OutFileName=Ferien Ä", "ImgAspect=0"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // "Email" is written with a capital here but "email" when stored, so preset names must match
  // regardless of case.
  r = Pictaro({"preset", "show", "Email", "--raw"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("ImgQuality=91\n"), std::string::npos);
  EXPECT_NE(r.Out.find("OutFileName=Ferien Ä\n"), std::string::npos);
  EXPECT_NE(r.Out.find("ImgAspect=0\n"), std::string::npos);
  // The raw listing starts with the email preset's format and size keys, and the set above leaves
  // them as they were.
  EXPECT_EQ(r.Out.rfind("ImgFormat=1\nImgResize=4\nImgWidth=350\nImgHeight=263\n", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat((config + "/KSPictaro.ini").c_str(), &st), 0);
  // 0600 means only the owner can read or write the stored settings.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PictaroCli, PresetSetKeepsForeignLines) {
  std::filesystem::create_directories(config);
  // The file already holds a comment, an unknown key inside [Email] and an unknown section, and
  // preset set must keep all three.
  test::WriteFile(config + "/KSPictaro.ini", "; mine\n[Email]\nMyKey=7\n[Other]\nz=1\n");
  ASSERT_EQ(Pictaro({"preset", "set", "email", "ImgQuality=50"}).ExitCode, 0);
  std::string text = test::ReadFile(config + "/KSPictaro.ini");
  for (const char* kept : {"; mine\n", "MyKey=7\n", "[Other]\nz=1\n", "ImgQuality=50\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

// Each bad input must exit 2, and stderr must name the key, the allowed range or the list of valid
// presets.
TEST_F(PictaroCli, BadKeysAndValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"preset", "set", "email", "NoSuchKey=1"}, "NoSuchKey"},
      {{"preset", "set", "email", "ImgQuality=500"}, "1..100"},
      {{"preset", "set", "email", "ImgWidth=wide"}, "ImgWidth"},
      {{"preset", "set", "holiday", "ImgQuality=5"}, "website, auction, email, cd, custom"},
      {{"summary", "--set", "ImgFormat=9"}, "0..8"},
      {{"summary", "--bogus"}, "--bogus"},
      {{"frobnicate"}, "frobnicate"},
  };
  for (const auto& c : cases) {
    RunResult r = Pictaro(c.args);
    EXPECT_EQ(r.ExitCode, 2) << c.mentions;
    EXPECT_NE(r.Err.find(c.mentions), std::string::npos) << r.Err;
  }
  // None of the rejected commands may create the settings file.
  EXPECT_FALSE(test::FileExists(config + "/KSPictaro.ini"));
}

TEST_F(PictaroCli, ResetAsksAndKeepsCustom) {
  ASSERT_EQ(Pictaro({"preset", "set", "website", "ImgQuality=10"}).ExitCode, 0);
  ASSERT_EQ(Pictaro({"preset", "set", "custom", "ImgQuality=11"}).ExitCode, 0);
  // With empty stdin and no terminal, the confirmation counts as No, so website keeps quality 10.
  RunResult r = Pictaro({"preset", "reset"});  // no terminal: answered No
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(Pictaro({"preset", "show", "website"}).Out.find("ImgQuality=10\n"), std::string::npos);
  // --yes skips the question: website goes back to 80 while custom keeps its 11.
  ASSERT_EQ(Pictaro({"preset", "reset", "--yes"}).ExitCode, 0);
  EXPECT_NE(Pictaro({"preset", "show", "website"}).Out.find("ImgQuality=80\n"), std::string::npos);
  EXPECT_NE(Pictaro({"preset", "show", "custom"}).Out.find("ImgQuality=11\n"), std::string::npos);
}

TEST_F(PictaroCli, UnwritableSettingsGiveAWarningAndExitOne) {
  // The settings "folder" is a file, so nothing can be written below it.
  test::WriteFile(home / "blocker", "");
  // RunProgram is called directly because the settings folder differs from the fixture's.
  RunResult r = RunProgram({test::PictaroBinary(), "preset", "set", "website", "ImgQuality=10"}, "",
                    {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "blocker")});
  // Failing to write is a warning with exit 1, not a usage error, and the message names the file
  // it tried to write.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("warning"), std::string::npos);
  EXPECT_NE(r.Err.find(home / "blocker/KSPictaro.ini"), std::string::npos) << r.Err;
}

TEST_F(PictaroCli, HelpAndVersion) {
  RunResult r = Pictaro({"--help"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("summary"), std::string::npos);
  EXPECT_NE(r.Out.find("Example"), std::string::npos);
  for (const char* cmd : {"summary", "preset"}) {
    r = Pictaro({cmd, "--help"});
    EXPECT_EQ(r.ExitCode, 0) << cmd;
    EXPECT_NE(r.Out.find("Example"), std::string::npos) << cmd;
  }
  // The version line must match exactly, newline included.
  EXPECT_EQ(Pictaro({"--version"}).Out, "Kestrelle Pictaro 3.5.0\n");
}

}  // namespace
}  // namespace pictaro
