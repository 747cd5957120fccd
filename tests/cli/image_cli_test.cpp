// pictaro image and pictaro info as a user runs them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "imaging/image_component.h"
#include "support/engine_corpus.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

RunResult Pictaro(std::vector<std::string> args) {
  args.insert(args.begin(), PictaroBinary());
  return RunProgram(args);
}

// Returns the value of the first "key=" line in key=value output, or "?" if there is none. A key
// on the first line has no newline before it, hence the prefix test. For "width=300\nheight=225\n"
// and width, the value runs from index 6 to the first line break: "300". With several files, only
// the first file's value is found.
std::string Field(const std::string& out, const std::string& key) {
  const auto at = out.find("\n" + key + "=");
  if (at == std::string::npos) return out.rfind(key + "=", 0) == 0 ? out.substr(key.size() + 1, out.find('\n') - key.size() - 1) : "?";
  const auto start = at + key.size() + 2;
  return out.substr(start, out.find('\n', start) - start);
}

// The colour type as the manifest's layout column gives it: "colour type 3
// (palette), 4-bit" for PNG, the colour space name for JPEG.
std::string ColourTypeOfLayout(const std::string& layout) {
  // Maps the PNG colour type to samples per pixel as PNG defines them: gray 0 has 1, RGB 2 has 3,
  // palette 3 has 1, gray with alpha 4 has 2, RGBA 6 has 4.
  static const std::map<std::string, std::string> kPng = {
      {"0", "1"}, {"2", "3"}, {"3", "1"}, {"4", "2"}, {"6", "4"}};
  if (layout.rfind("colour type ", 0) == 0) {
    // For "colour type 3 (palette), 4-bit", the digit sits at index 12 and the bits lie between ",
    // " and "-bit", giving "samples 1 bits 4". An unknown digit makes at() throw.
    const std::string bits = layout.substr(layout.find(", ") + 2, layout.find("-bit") - layout.find(", ") - 2);
    return "samples " + kPng.at(layout.substr(12, 1)) + " bits " + bits;
  }
  // A JPEG layout starts with a colour space name, mapped to the number info prints as
  // JpegColorSpace.
  for (const auto& [name, code] : std::map<std::string, std::string>{
           {"RGB", "0"}, {"gray", "1"}, {"YCbCr", "2"}, {"CMYK", "3"}, {"YCCK", "4"}})
    if (layout.rfind(name, 0) == 0) return "space " + code;
  return "?";
}

// Builds the same text from info's output as ColourTypeOfLayout builds from the manifest, so the
// two compare directly.
std::string ColourType(const std::string& info) {
  if (Field(info, "format") == "PNG")
    return "samples " + Field(info, "SamplesPerPixel") + " bits " + Field(info, "BitsPerSample");
  return "space " + Field(info, "JpegColorSpace");
}

TEST(ImageCli, FitReduceAndSave) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TempDir tmp;
  RunResult r = Pictaro({"image", CorpusDir() + "/jpeg/size_640x480_for_scaling.jpg", "-o", tmp / "out.png",
                         "--fit", "300x300", "--colors", "16"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  TImageComponent c;
  c.LoadFromFile(tmp / "out.png");
  ASSERT_FALSE(c.Aborting());
  // 640 by 480 fitted into 300 by 300 becomes 300 by 225.
  EXPECT_EQ(c.Bitmap().Width(), 300);
  EXPECT_EQ(c.Bitmap().Height(), 225);
  std::set<std::uint32_t> colours;
  // Packs red, green and blue into one number per pixel, leaving alpha out, to count distinct
  // colours.
  for (const TRgba& p : PixelsOf(c.Bitmap(), nullptr).Data) colours.insert(std::uint32_t(p.r << 16 | p.g << 8 | p.b));
  EXPECT_LE(colours.size(), 16u);
}

TEST(ImageCli, FitAndOpenResizeRoundTheFreeEdge) {
  TempDir tmp;
  SaveImage(GradientImage(300, 200), tmp / "in.png");
  struct Case {
    const char* option;
    const char* box;
    const char* size;  // what ImageMagick's -resize gives
  } cases[] = {{"--fit", "64x64", "64 43"}, {"--fit", "100x20", "30 20"}, {"--resize", "x7", "11 7"},
               {"--resize", "64x", "64 43"}};
  // From 300 by 200: 64x64 gives 64 by 42.7, rounded to 43. 100x20 lets the height bind, giving 30
  // by 20. x7 gives a width of 10.5, rounded to 11. 64x leaves the height free, 43 again.
  for (const auto& c : cases) {
    RunResult r = Pictaro({"image", tmp / "in.png", "-o", tmp / "out.png", c.option, c.box});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    RunResult info = Pictaro({"info", tmp / "out.png"});
    EXPECT_EQ(Field(info.Out, "width") + " " + Field(info.Out, "height"), c.size) << c.option << " " << c.box;
  }
}

TEST(ImageCli, ResizeBlackAndWhiteQualityAndFastDecode) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TempDir tmp;
  const std::string in = CorpusDir() + "/jpeg/size_640x480_for_scaling.jpg";
  RunResult r = Pictaro({"image", in, "-o", tmp / "bw.png", "--resize", "x120", "--bw", "threshold=100"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  RunResult info = Pictaro({"info", tmp / "bw.png"});
  // Only the height, 120, is set, so the 4:3 shape gives a width of 160.
  EXPECT_EQ(Field(info.Out, "width"), "160");
  EXPECT_EQ(Field(info.Out, "height"), "120");
  r = Pictaro({"image", in, "-o", tmp / "q.jpg", "--quality", "55", "--fit", "100x100", "--fast", "--filter", "lanczos3"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // With ImageMagick's identify present, the JPEG's stored quality and its 100 by 75 size are
  // checked.
  if (HaveTool("/usr/bin/identify")) {
    EXPECT_EQ(RunProgram({"/usr/bin/identify", "-format", "%Q %wx%h", tmp / "q.jpg"}).Out, "55 100x75");
  }
}

TEST(ImageCli, ErrorsNameTheFileAndTheReason) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  TempDir tmp;
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string err;
  } cases[] = {
      {{"image", CorpusDir() + "/broken/jpeg_junk_150_bytes.jpg", "-o", tmp / "x.png"}, 1,
       "pictaro image: " + CorpusDir() + "/broken/jpeg_junk_150_bytes.jpg: not a JPEG file: no start marker in the first 100 bytes\n"},
      {{"image", tmp / "missing.png", "-o", tmp / "x.png"}, 1,
       "pictaro image: " + tmp / "missing.png" + ": No such file or directory\n"},
      {{"image", CorpusDir() + "/png/rgb_8bit.png", "-o", tmp / "x.xyz"}, 1,
       "pictaro image: " + tmp / "x.xyz" + ": no writer for this file type\n"},
      {{"image", CorpusDir() + "/png/rgb_8bit.png", "-o", tmp / "x.png", "--resize", "70000x70000"}, 1,
       "pictaro image: " + CorpusDir() + "/png/rgb_8bit.png: image too large: 70000 x 70000\n"},
  };
  // Each failure prints exactly one line: the command, the file at fault and the reason. The
  // too-large case names the input, not the output.
  for (const auto& c : cases) {
    RunResult r = Pictaro(c.args);
    EXPECT_EQ(r.ExitCode, c.exit) << c.args[1];
    EXPECT_EQ(r.Err, c.err);
  }
  // None of the failed runs left an output file.
  EXPECT_FALSE(FileExists(tmp / "x.png"));
  EXPECT_FALSE(FileExists(tmp / "x.xyz"));
  // Each exits 2: no -o, a box without height, an unknown filter, a 45 degree turn, a threshold of
  // 300, a quality of 0.
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{"image", "a.png"}, {"image", "a.png", "-o", "b.png", "--fit", "10"},
        {"image", "a.png", "-o", "b.png", "--filter", "quadratic"}, {"image", "a.png", "-o", "b.png", "--rotate", "45"},
        {"image", "a.png", "-o", "b.png", "--bw", "threshold=300"}, {"image", "a.png", "-o", "b.png", "--quality", "0"}}) {
    EXPECT_EQ(Pictaro(usage).ExitCode, 2) << usage.back();
  }
}

// Each manifest entry in jpeg and png must match info's format, size and colour type.
TEST(InfoCli, EveryValidJpegAndPng) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  for (const char* folder : {"jpeg", "png"}) {
    for (const auto& e : ManifestEntries(folder)) {
      RunResult r = Pictaro({"info", CorpusDir() + "/" + e.Path});
      ASSERT_EQ(r.ExitCode, 0) << e.Path << ": " << r.Err;
      EXPECT_EQ(Field(r.Out, "format"), e.Format) << e.Path;
      EXPECT_EQ(Field(r.Out, "width"), std::to_string(e.Width)) << e.Path;
      EXPECT_EQ(Field(r.Out, "height"), std::to_string(e.Height)) << e.Path;
      EXPECT_EQ(ColourType(r.Out), ColourTypeOfLayout(e.Layout)) << e.Path << ": " << e.Layout;
    }
  }
}

TEST(InfoCli, ColourTypesAndJpegFields) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  RunResult r = Pictaro({"info", CorpusDir() + "/png/palette_4bit.png", CorpusDir() + "/png/gray_alpha_16bit.png",
                         CorpusDir() + "/jpeg/comment_app13_app15.jpg"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string c = CorpusDir();
  // The whole output is fixed: fields in order, a blank line between files and none after the
  // last.
  EXPECT_EQ(r.Out,
            "file=" + c + "/png/palette_4bit.png\nformat=PNG\nwidth=160\nheight=120\nBitsPerSample=4\n"
            "SamplesPerPixel=1\nDpiX=96\nDpiY=96\nColorMapCount=14\nPngInterlaced=0\n\n"
            "file=" + c + "/png/gray_alpha_16bit.png\nformat=PNG\nwidth=64\nheight=64\nBitsPerSample=16\n"
            "SamplesPerPixel=2\nDpiX=96\nDpiY=96\nPngInterlaced=0\n\n"
            "file=" + c + "/jpeg/comment_app13_app15.jpg\nformat=JPEG\nwidth=240\nheight=150\nBitsPerSample=8\n"
            "SamplesPerPixel=3\nDpiX=1\nDpiY=1\nJpegColorSpace=2\nJpegProgressive=0\nJpegScaleUsed=1\n"
            "JpegFullWidth=240\nJpegFullHeight=150\nJpegMarkers=APP15(74) APP13(26) COM(34)\n");
}

TEST(InfoCli, BrokenFilesExitOneWithTheReason) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  int refused = 0, headerOnly = 0;
  for (const char* folder : {"broken"}) {
    for (const auto& e : ManifestEntries(folder)) {
      // Skips entries whose outcome the manifest leaves open and those ReadBeyondTheManifest
      // marks.
      if (e.Expect == "any" || e.Expect == "abort-or-partial" || ReadBeyondTheManifest(e)) continue;
      const std::string path = CorpusDir() + "/" + e.Path;
      RunResult r = Pictaro({"info", path});
      // info reads headers only: damage in the pixel data goes unnoticed,
      // and the header's size is shown.
      if (r.ExitCode == 0) {
        EXPECT_EQ(Field(r.Out, "width"), std::to_string(e.Width)) << e.Path;
        EXPECT_EQ(Field(r.Out, "height"), std::to_string(e.Height)) << e.Path;
        ++headerOnly;
        continue;
      }
      EXPECT_EQ(r.ExitCode, 1) << e.Path;
      EXPECT_EQ(r.Err.rfind("pictaro info: " + path + ": ", 0), 0u) << r.Err;
      EXPECT_GT(r.Err.size(), ("pictaro info: " + path + ": \n").size()) << "a reason follows the name";
      ++refused;
    }
  }
  // More than 10 refusals and more than 5 header-only reads make sure both branches are exercised.
  EXPECT_GT(refused, 10);
  EXPECT_GT(headerOnly, 5);
  // A good file after a bad one is still shown.
  RunResult r = Pictaro({"info", CorpusDir() + "/broken/png_bad_signature.png", CorpusDir() + "/png/rgb_8bit.png"});
  EXPECT_EQ(r.ExitCode, 1);
  // Field finds the first width line, which belongs to the good second file, since the bad one
  // printed none.
  EXPECT_EQ(Field(r.Out, "width"), "256");
}

}  // namespace
}  // namespace pictaro
