// `pictaro gallery` as a user runs it, and its pages in a real browser.
#include <gtest/gtest.h>

#include <sstream>

#include "core/settings/ini_file.h"
#include "gallery_fixture.h"
#include "support/image_fixtures.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

struct GalleryCli : ::testing::Test {
  TempDir dir;
  std::string cfg = dir / "cfg";
  std::string out = dir / "out";
  std::string src = dir / "src";

  GalleryCli() {
    fs::create_directories(cfg);
    fs::create_directories(src);
  }
  // Classic pages unless the arguments choose a style: a first use makes Modern ones.
  RunResult Gallery(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--style") == args.end()) args.insert(args.begin(), {"--style", "classic"});
    args.insert(args.begin(), {PictaroBinary(), "gallery"});
    return RunProgram(args, "", {"PICTARO_CONFIG_DIR=" + cfg});
  }
  // Every page in the output folder.
  std::vector<std::string> Pages() const {
    std::vector<std::string> pages;
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().extension() == ".html") pages.push_back(e.path().string());
    return pages;
  }
  void MakeImages(const std::vector<std::string>& names) {
    PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
    const char* colours[] = {"red", "green", "blue", "orange", "purple", "gray", "yellow", "navy", "teal"};
    int i = 0;
    for (const auto& name : names) {
      RunResult r = RunProgram({"/usr/bin/convert", "-size", std::to_string(120 + 30 * i) + "x90",
                                std::string("gradient:white-") + colours[i % 9], src + "/" + name});
      ASSERT_EQ(r.ExitCode, 0) << r.Err;
      ++i;
    }
  }
};

TEST_F(GalleryCli, CorpusPhotosGiveAGalleryWhoseLinksAllResolve) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  RunResult r = Gallery({"--out", out, CorpusDir() + "/photos"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, out + "/pictures.html\n");
  const auto pages = Pages();
  EXPECT_EQ(pages.size(), 14u);  // 13 link pages and the gallery page
  EXPECT_EQ(BrokenLinks(out, pages, "http://www."), std::vector<std::string>{});
  HtmlElement page = ParseHtml(ReadFile(out + "/pictures.html"));
  EXPECT_EQ(page.All("img").size(), 13u);
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_NE(e.path().filename().string().front(), '.') << "left behind: " << e.path();
}

TEST_F(GalleryCli, ABrokenFileIsNamedAndTheRestIsIntact) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  MakeImages({"a.png", "b.png"});
  const std::string broken = CorpusDir() + "/broken/jpeg_no_soi.jpg";
  RunResult r = Gallery({"--quiet", "--out", out, src, broken});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("pictaro gallery: " + broken + ": "), std::string::npos) << r.Err;
  HtmlElement page = ParseHtml(ReadFile(out + "/pictures.html"));
  EXPECT_EQ(page.All("img").size(), 2u);
  EXPECT_EQ(BrokenLinks(out, Pages(), "http://www."), std::vector<std::string>{});
  // A missing argument is named too.
  r = Gallery({"--quiet", "--out", out, src, dir / "nothing.jpg"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find(dir / "nothing.jpg"), std::string::npos) << r.Err;
}

TEST_F(GalleryCli, CtrlCStopsWithExitStatus130) {
  const int count = 24;
  for (int i = 0; i < count; ++i)
    SaveImage(GradientImage(1000, 750, i), src + "/p" + std::to_string(100 + i) + ".png");
  // The pictures are made in list order; the first thumbnail ("tn_...") is a
  // sign the run is under way.
  InterruptedRun r = RunProgramAndInterrupt({PictaroBinary(), "gallery", "--jobs", "1", "--out", out, src},
                                            {"PICTARO_CONFIG_DIR=" + cfg}, [&] {
                                              std::error_code ec;
                                              for (const auto& e : fs::recursive_directory_iterator(out, ec))
                                                if (e.path().filename().string().rfind("tn_", 0) == 0) return true;
                                              return false;
                                            });
  ASSERT_TRUE(r.Interrupted) << r.Err;
  EXPECT_EQ(r.ExitCode, 130) << r.Err;
  EXPECT_NE(r.Err.find("pictaro gallery: stopped"), std::string::npos) << r.Err;
}

TEST_F(GalleryCli, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{src}, "--out DIR is needed"},
      {{"--out", out}, "no files or folders given"},
      {{"--set", "TableCols=0", "--out", out, src}, "TableCols: 0 is outside the allowed values 1..200"},
      {{"--set", "Colour=1", "--out", out, src}, "unknown gallery setting \"Colour\""},
      {{"--set", "TableCols", "--out", out, src}, "--set needs KEY=VALUE"},
      {{"--jobs", "0", "--out", out, src}, "--jobs needs a number from 1 to 256"},
      {{"--bogus", "--out", out, src}, "bogus"},
      {{"--style", "sepia", "--out", out, src}, "--style needs modern or classic, got \"sepia\""},
  };
  for (const auto& c : cases) {
    RunResult r = Gallery(c.args);
    EXPECT_EQ(r.ExitCode, 2) << c.message;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(out)) << c.message;
  }
  RunResult help = Gallery({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("Example:"), std::string::npos);
  // A first use: Modern pages with their larger pictures.
  EXPECT_NE(help.Out.find("  OrgWidth=1000  (10..1000)\n"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("  PageStyle=1  (classic (0), modern (1))\n"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("  Align=1  (default (0), center (1), full-width (2))\n"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("  ShowPhotoData=0  (0 or 1)\n"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("  PageLink=#0000FF  (#RRGGBB)\n"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("  BorderColor=none  (#RRGGBB or none)\n"), std::string::npos) << help.Out;
}

TEST_F(GalleryCli, SettingsAreUsedAndStoredOnlyWithSave) {
  MakeImages({"a.png", "b.png", "c.png"});
  RunResult r = Gallery({"--set", "TableCols=2", "--set", "TableRows=1", "--set", "PageNamePrefix=trip",
                         "--heading", "<b>Trip</b>", "--out", out, src});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, out + "/trip1.html\n");
  EXPECT_TRUE(FileExists(out + "/trip2.html"));
  EXPECT_EQ(ParseHtml(ReadFile(out + "/trip1.html")).All("b").size(), 1u);
  EXPECT_FALSE(FileExists(cfg + "/thumbnail.dat"));

  r = Gallery({"--set", "Format=1", "--set", "BorderColor=#FF0000", "--comment", "Two\nlines", "--save", "--out", out,
               src});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  IniFile ini = IniFile::Load(cfg + "/thumbnail.dat");
  EXPECT_EQ(ini.Get("STEP1", "Format"), "1");
  EXPECT_EQ(ini.Get("STEP1", "BorderColor"), "255");
  EXPECT_EQ(ini.Get("STEP1", "TableCols"), "5");  // not stored by the earlier run
  EXPECT_EQ(ini.Get("STEP2", "Launch"), "1");     // --open is not a setting
  EXPECT_EQ(ReadFile(cfg + "/comment.dat"), "Two\nlines\n");
  EXPECT_EQ(ReadFile(cfg + "/heading.dat"), "My Pictures\n");
  // The stored settings apply to the next run.
  r = Gallery({"--out", dir / "out2", src});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(FileExists(dir / "out2/tn_a.jpg"));
}

// List keys by name: the run uses them and the file stores their numbers,
// so the window reads them as before.
TEST_F(GalleryCli, ListKeysTakeNames) {
  MakeImages({"a.png"});
  RunResult r = Gallery({"--set", "PageStyle=classic", "--set", "Format=webp", "--set", "Extension=htm", "--set",
                         "Align=full-width", "--set", "ImageAlign=absmiddle", "--set", "FileName=yes", "--save",
                         "--out", out, src});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, out + "/pictures.htm\n");
  EXPECT_TRUE(FileExists(out + "/tn_a.webp"));
  EXPECT_NE(ReadFile(out + "/pictures.htm").find("<table border=\"0\" cellpadding=\"0\" width=\"100%\">"),
            std::string::npos);
  IniFile ini = IniFile::Load(cfg + "/thumbnail.dat");
  for (auto [key, stored] : {std::pair{"PageStyle", "0"},
                             {"Format", "2"},
                             {"Extension", "1"},
                             {"Align", "2"},
                             {"ImageAlign", "6"},
                             {"FileName", "1"}})
    EXPECT_EQ(ini.Get("STEP1", key), stored) << key;
  r = Gallery({"--set", "PageStyle=sepia", "--out", out, src});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("PageStyle: expected classic (0), modern (1), got \"sepia\""), std::string::npos) << r.Err;
}

TEST_F(GalleryCli, FastDecodesJpegsScaledOnlyWhenAsked) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  fs::copy_file(CorpusDir() + "/photos/Kleiber_by_Lukas_Baubkus.jpg", src + "/k.jpg");
  const auto thumbnail = [&](const std::string& name, std::vector<std::string> options) {
    const std::string o = dir / name;
    options.insert(options.end(), {"--set", "Format=2", "--quiet", "--out", o, src});
    RunResult r = Gallery(options);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return ReadFile(o + "/tn_k.webp");
  };
  const std::string full = thumbnail("full", {});
  const std::string fast = thumbnail("fast", {"--fast"});
  ASSERT_FALSE(full.empty());
  EXPECT_NE(full, fast);  // the default decodes in full: a different (better) picture
  EXPECT_EQ(thumbnail("set", {"--set", "FastResize=1"}), fast);
}

// The Modern gallery of the corpus photos in Chromium: every picture loads
// at phone, tablet and desktop widths without sideways scrolling, the
// overlay follows the arrow keys and Escape, the photo pages work without
// JavaScript, and nothing is asked of any other site.
TEST_F(GalleryCli, AModernGalleryWorksInABrowserWithAndWithoutJavaScript) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  RunResult r = Gallery({"--style", "modern", "--set", "TableCols=4", "--set", "TableRows=3", "--set", "FileName=1",
                         "--heading", "Walls & <friends>", "--quiet", "--out", out, CorpusDir() + "/photos"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(FileExists(out + "/index.html"));
  EXPECT_TRUE(FileExists(out + "/page2.html"));
  EXPECT_EQ(Pages().size(), 2u + 13u);
  EXPECT_EQ(ModernBrokenRefs(out), std::vector<std::string>{});
  RunResult b = RunProgram({"/usr/bin/python3", SourceDir() + "/tests/gallery/modern_browser_check.py", out});
  if (b.ExitCode == 77) GTEST_SKIP() << b.Out;
  EXPECT_EQ(b.ExitCode, 0) << b.Out << b.Err;
  EXPECT_NE(b.Out.find("PHOTO_PAGES 13\n"), std::string::npos) << b.Out;
  EXPECT_NE(b.Out.find("CHECKED the overlay through 12 photos"), std::string::npos) << b.Out;
}

// Chromium follows the gallery's links: every page is reached and every
// picture on it is shown.
TEST_F(GalleryCli, ABrowserShowsEveryPictureOnEveryPage) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  MakeImages({"my photo.png", "a#1.png", "100%.png", "Ärger über.png", "say \"cheese\".png", "q?&x.png",
              "plain.png"});
  for (const char* format : {"0", "1", "2"}) {
    fs::remove_all(out);
    RunResult r = Gallery({"--set", "TableCols=2", "--set", "TableRows=2", "--set", std::string("Format=") + format,
                           "--set", "FileName=1", "--quiet", "--out", out, src});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    RunResult b = RunProgram({"/usr/bin/python3", SourceDir() + "/tests/gallery/browser_check.py", out + "/pictures1.html"});
    if (b.ExitCode == 77) GTEST_SKIP() << b.Out;
    ASSERT_EQ(b.ExitCode, 0) << b.Out << b.Err;
    std::map<std::string, int> tables;                      // page -> number of tables
    std::map<std::string, std::vector<int>> widths;         // page -> naturalWidth of each picture
    std::istringstream lines(b.Out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("PAGE ", 0) == 0) {
        auto sp = line.rfind(' ');
        tables[line.substr(5, sp - 5)] = std::stoi(line.substr(sp + 1));
      } else if (line.rfind("IMG ", 0) == 0) {
        // IMG <page> <width> <src>: the page path may hold spaces, the width follows ".html ".
        auto at = line.find(".html ", 4);
        ASSERT_NE(at, std::string::npos) << line;
        std::string page = line.substr(4, at + 5 - 4);
        widths[page].push_back(std::stoi(line.substr(at + 6)));
      }
    }
    // Reached: both gallery pages and all seven link pages, nothing else.
    std::set<std::string> reached;
    for (const auto& [page, n] : tables) reached.insert(page);
    std::vector<std::string> all = Pages();
    EXPECT_EQ(reached, std::set<std::string>(all.begin(), all.end())) << b.Out;
    EXPECT_EQ(tables[out + "/pictures1.html"], 1);
    EXPECT_EQ(widths[out + "/pictures1.html"].size(), 4u);
    EXPECT_EQ(widths[out + "/pictures2.html"].size(), 3u);
    for (const auto& [page, n] : tables) {
      if (n == 0) {
        EXPECT_EQ(widths[page].size(), 1u) << page;  // a link page: its one picture
      }
      for (int w : widths[page]) EXPECT_GT(w, 0) << page << "\n" << b.Out;
    }
  }
}

TEST_F(GalleryCli, ParallelPicturesStayWithinTheMemoryBudget) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  // Each picture takes about 150 MB once decoded: with a 250 MB budget the
  // two workers make them one after the other, and the gallery is the one
  // a single worker makes.
  for (int i = 0; i < 3; ++i) MakeLargePng(src + "/p" + std::to_string(i) + ".png", 6000, 6000, i);
  RunResult two = Gallery({"--jobs", "2", "--memory", "250", "--out", out, src});
  ASSERT_EQ(two.ExitCode, 0) << two.Err;
  if (!kSanitizerBuild) {
    EXPECT_LT(two.PeakKb, 250 * 1024) << "two large pictures were decoded at the same time";
  }
  RunResult one = Gallery({"--jobs", "1", "--out", dir / "one", src});
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.path().extension() == ".html") continue;  // the pages name their folder
    EXPECT_EQ(ReadFile(e.path()), ReadFile(dir / ("one/" + e.path().filename().string()))) << e.path();
    ++files;
  }
  EXPECT_GE(files, 6u);
  EXPECT_EQ(Gallery({"--memory", "none", "--out", out, src}).ExitCode, 2);
}

}  // namespace
}  // namespace pictaro::test
