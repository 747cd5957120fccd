// The named options of pictaro convert and list values by name.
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

// Each test gets its own temporary home, and `Pictaro` runs the binary inside it. `Size` loads an
// output file and returns "WxH". A load that aborts is reported against that path.
struct NamedOptionsCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }
  std::string Size(const std::string& path) {
    TImageComponent c;
    test::LoadImage(c, path);
    EXPECT_FALSE(c.Aborting()) << path;
    return std::to_string(c.Bitmap().Width()) + "x" + std::to_string(c.Bitmap().Height());
  }
};

TEST_F(NamedOptionsCli, SetTheRunsKeysAndSaveStoresThem) {
  test::SaveImage(test::GradientImage(200, 100), home / "a.png");
  // `--size 50x` gives only a width, so the height follows the aspect ratio: 200x100 becomes
  // 50x25.
  RunResult r = Pictaro({"convert", "--preset", "custom", "--format", "webp", "--size", "50x", "--quality", "82",
                         "--strip", "--no-auto-orient", "--colors", "100", "--overwrite", "replace", "--out",
                         home / "o", home / "a.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Size(home / "o/filename_01.webp"), "50x25");
  // Without --save the stored preset stays as it was.
  EXPECT_NE(Pictaro({"preset", "show", "custom", "--raw"}).Out.find("ImgFormat=1\n"), std::string::npos);

  // "40%>" means 40 percent, only ever shrinking: 200x100 becomes 80x40. With `--save` this is
  // stored as ImgResize=4, ImgResizeBy=3, ImgPercent=40 and ImgOnlySmaller=1. Likewise `--no-gps`
  // is stored as KeepMetadata=2, 256 colours as ImgColors=2 and unless-original as OutOverwrite=2.
  r = Pictaro({"convert", "--preset", "custom", "--save", "--format", "jpg", "--size", "40%>", "--quality", "82",
               "--no-gps", "--colors", "256", "--overwrite", "unless-original", "--out", home / "p", home / "a.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(Size(home / "p/filename_01.jpg"), "80x40");
  std::string shown = Pictaro({"preset", "show", "custom", "--raw"}).Out;
  for (const char* line : {"ImgFormat=1\n", "ImgResize=4\n", "ImgResizeBy=3\n", "ImgPercent=40\n",
                           "ImgOnlySmaller=1\n", "ImgQuality=82\n", "KeepMetadata=2\n", "ImgColors=2\n",
                           "OutOverwrite=2\n"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;

  // The colour profile rule by name; stored with --save.
  r = Pictaro({"convert", "--preset", "custom", "--save", "--color-profile", "keep", "--dry-run", home / "a.png"});
  // `--dry-run` converts nothing, yet `--save` still stores the profile rule.
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(Pictaro({"preset", "show", "custom", "--raw"}).Out.find("ColorProfile=1\n"), std::string::npos);

  // Mapping: original → ImgResize=5, same → ImgFormat=6, 2 colours → ImgColors=4, `--strip` →
  // KeepMetadata=0, `--auto-orient` → ImgAutoRotate=1.
  r = Pictaro({"convert", "--preset", "custom", "--save", "--size", "original", "--format", "same", "--quality", "70",
               "--colors", "2", "--strip", "--auto-orient", "--dry-run", home / "a.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  shown = Pictaro({"preset", "show", "custom", "--raw"}).Out;
  // "same" keeps each file's format, so every quality key is set.
  for (const char* line : {"ImgResize=5\n", "ImgFormat=6\n", "ImgQuality=70\n", "WebpQuality=70\n",
                           "ImgColors=4\n", "KeepMetadata=0\n", "ImgAutoRotate=1\n"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
}

TEST_F(NamedOptionsCli, BadNamedOptionsAreUsageErrors) {
  test::SaveImage(test::GradientImage(20, 10), home / "a.png");
  // Each set must exit with 2 and explain why. The list covers unknown names, malformed or zero
  // sizes, out-of-range numbers, quality with png, and pairs of options that contradict each
  // other.
  const std::vector<std::vector<std::string>> bad{{"--format", "jpegx"},
                                                  {"--size", "12.5%"},
                                                  {"--size", "0x10"},
                                                  {"--format", "png", "--quality", "80"},
                                                  {"--quality", "101"},
                                                  {"--strip", "--no-gps"},
                                                  {"--auto-orient", "--no-auto-orient"},
                                                  {"--colors", "1"},
                                                  {"--overwrite", "sometimes"},
                                                  {"--color-profile", "adobe"}};
  for (auto args : bad) {
    args.insert(args.begin(), "convert");
    // The input is a valid image, so the exit code depends only on the options.
    args.push_back(home / "a.png");
    RunResult r = Pictaro(args);
    EXPECT_EQ(r.ExitCode, 2) << args[1] << " " << r.Err;
    EXPECT_FALSE(r.Err.empty());
  }
  RunResult r = Pictaro({"convert", "--format", "jpegx", home / "a.png"});
  // A wrong format name lists the valid names with their numbers.
  EXPECT_NE(r.Err.find("webp (7)"), std::string::npos) << r.Err;
  // None of the failing runs left a Pictures folder in the home.
  EXPECT_FALSE(test::FileExists(home / "Pictures"));
}

TEST_F(NamedOptionsCli, ListValuesAndColoursByName) {
  // `preset set` turns names into numbers: webp is 7, replace 1, bottom-right 6, custom 4, no-gps
  // 2, nnn 2 and yes 1. The colour is stored with red in the lowest byte: #ff8000 gives 0xFF +
  // 0x80·256 + 0·65536 = 33023.
  RunResult r = Pictaro({"preset", "set", "website", "ImgFormat=webp", "OutOverwrite=replace",
                         "TextPosition=bottom-right", "ImgResize=custom", "KeepMetadata=no-gps", "OutSuffix=nnn",
                         "TextFontColor=#ff8000", "UseTextWatermark=yes"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::string raw = Pictaro({"preset", "show", "website", "--raw"}).Out;
  for (const char* line : {"ImgFormat=7\n", "OutOverwrite=1\n", "TextPosition=6\n", "ImgResize=4\n",
                           "KeepMetadata=2\n", "OutSuffix=2\n", "TextFontColor=33023\n", "UseTextWatermark=1\n"})
    EXPECT_NE(raw.find(line), std::string::npos) << line << raw;
  // Without `--raw`, each value is followed by a comment giving its name and description, and
  // colours are shown as #RRGGBB.
  std::string shown = Pictaro({"preset", "show", "website"}).Out;
  for (const char* line : {"ImgFormat=7  # webp - WebP\n", "TextPosition=6  # bottom-right - bottom right\n",
                           "TextFontColor=33023  # #FF8000\n", "ImgQuality=80\n", "KeepMetadata=2  # no-gps"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  // A stored integer colour still reads.
  ASSERT_EQ(Pictaro({"preset", "set", "website", "TextFontColor=255"}).ExitCode, 0);
  // 255 has only its lowest byte set, which is red, so it shows as #FF0000.
  EXPECT_NE(Pictaro({"preset", "show", "website"}).Out.find("TextFontColor=255  # #FF0000\n"), std::string::npos);
  // --set takes names too, and a wrong one lists them.
  r = Pictaro({"summary", "--set", "ImgFormat=tif", "--set", "ImgResize=original"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  // ImgResize=original is shown as NO CHANGE in the summary.
  EXPECT_NE(r.Out.find("Size: NO CHANGE"), std::string::npos) << r.Out;
  r = Pictaro({"summary", "--set", "TextPosition=middle"});
  // "middle" is not a position name, so the error lists the valid ones.
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("bottom-right (6)"), std::string::npos) << r.Err;
}

TEST_F(NamedOptionsCli, NameTemplateTakesCaptureDateAndSourceName) {
  test::SaveImage(test::GradientImage(20, 10), home / "beach.jpg");
  test::SaveImage(test::GradientImage(20, 10), home / "x.png");
  ASSERT_EQ(RunProgram({"/usr/bin/exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2019:07:04 10:00:00",
                        home / "beach.jpg"})
                .ExitCode,
            0);
  // Without Exif: the file's own date.
  ASSERT_EQ(RunProgram({"/usr/bin/touch", "-d", "2020-01-02 12:00", home / "x.png"}).ExitCode, 0);
  // {taken} is the Exif capture date as YYYY-MM-DD. For x.png, which has no Exif, it is the file's
  // own date as set by touch. {name} is the source base name. Without {n} in the template, a
  // two-digit counter is appended: _01, _02.
  RunResult r = Pictaro({"convert", "--name", "{taken}_{name}", "--out", home / "o", home / "beach.jpg", home / "x.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(test::FileExists(home / "o/2019-07-04_beach_01.jpg"));
  EXPECT_TRUE(test::FileExists(home / "o/2020-01-02_x_02.jpg"));
  // {n:3} pads the counter to three digits: 1 becomes 001, and no further counter is added.
  r = Pictaro({"convert", "--name", "trip-{n:3}", "--format", "png", "--out", home / "p", home / "x.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(test::FileExists(home / "p/trip-001.png"));
  // An unknown field such as {nme} and a slash in the template are both usage errors.
  EXPECT_EQ(Pictaro({"convert", "--name", "{nme}", home / "x.png"}).ExitCode, 2);
  EXPECT_EQ(Pictaro({"convert", "--name", "a/{n}", home / "x.png"}).ExitCode, 2);
}

TEST_F(NamedOptionsCli, HelpListsTheOptionsAndEveryKeysValues) {
  // Each of these commands' help lists the keys with their named values, such as "no-gps (2)", and
  // gives the colour key's #RRGGBB form.
  for (const char* command : {"convert", "preset", "summary"}) {
    std::string help = Pictaro({command, "--help"}).Out;
    EXPECT_NE(help.find("ImgFormat"), std::string::npos) << command;
    EXPECT_NE(help.find("no-gps (2)"), std::string::npos) << command;
    EXPECT_NE(help.find("  TextFontColor       #RRGGBB\n"), std::string::npos) << command << help;
  }
  std::string help = Pictaro({"convert", "--help"}).Out;
  // The convert help names every named option.
  for (const char* option : {"--format", "--size", "--quality", "--colors", "--strip", "--keep-metadata",
                             "--no-gps", "--no-auto-orient", "--overwrite"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace pictaro
