// pictaro image --rotate and pictaro info on GIF, BMP and PCX files.
#include <gtest/gtest.h>
#include <filesystem>

#include "imaging/image_component.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

// Puts the binary's path in front of args and runs it.
RunResult Pictaro(std::vector<std::string> args) {
  args.insert(args.begin(), PictaroBinary());
  return RunProgram(args);
}

// The 3 by 2 source has red at top right and blue at bottom left. A counter-clockwise turn of 90
// brings red to the top left, 270 brings blue, and 180 brings the bottom right pixel, never set
// and expected black. Each case writes a different format, so every writer is checked.
TEST(FormatsCli, RotateTurnsCounterClockwise) {
  TempDir tmp;
  TImageComponent src;
  src.Bitmap().Allocate(3, 2, pf24Bit);
  src.Bitmap().SetPixel(2, 0, MakeRGB(255, 0, 0));  // top right
  src.Bitmap().SetPixel(0, 1, MakeRGB(0, 0, 255));  // bottom left
  src.SaveToFileBMP(tmp / "in.bmp");
  ASSERT_FALSE(src.Aborting()) << src.LastError();
  struct {
    const char* Angle;
    const char* Out;
    int Width;
    TRGB TopLeft;
  } cases[] = {{"90", "r90.pcx", 2, MakeRGB(255, 0, 0)},
               {"270", "r270.gif", 2, MakeRGB(0, 0, 255)},
               {"180", "r180.bmp", 3, MakeRGB(0, 0, 0)}};
  for (const auto& t : cases) {
    RunResult r = Pictaro({"image", tmp / "in.bmp", "-o", tmp / t.Out, "--rotate", t.Angle});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    TImageComponent c;
    c.LoadFromFile(tmp / t.Out);
    ASSERT_FALSE(c.Aborting()) << c.LastError();
    EXPECT_EQ(c.Bitmap().Width(), t.Width) << t.Angle;
    EXPECT_EQ(c.Bitmap().PixelAt(0, 0), t.TopLeft) << t.Angle;
  }
}

TEST(FormatsCli, InfoPrintsTheFieldsOfEachFormat) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const std::string c = CorpusDir();
  // One call with three files prints the fields of each, and the loop finds them anywhere in the
  // output.
  RunResult r = Pictaro({"info", c + "/gif/animated_3frames.gif", c + "/bmp/8bit_rle8.bmp", c + "/pcx/24bit_3plane.pcx"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const char* line : {"format=GIF\n", "GifImageCount=3\n", "GifVersion=GIF89a\n", "format=BMP\n",
                           "BmpVersion=1\n", "BmpCompression=1\n", "format=PCX\n", "PcxVersion=5\n",
                           "PcxCompression=1\n", "SamplesPerPixel=3\n"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n" << r.Out;
}

TEST(FormatsCli, InfoNamesAFileItCannotRead) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  RunResult r = Pictaro({"info", CorpusDir() + "/pcx/2bit_1plane_unsupported.pcx"});
  EXPECT_EQ(r.ExitCode, 1);
  // The 2-bit single-plane layout is refused, and the message names the bits and planes.
  EXPECT_NE(r.Err.find("2bit_1plane_unsupported.pcx: unsupported PCX layout: 2 bits x 1 plane"), std::string::npos)
      << r.Err;
}

// info names the format of every file the program writes, in the text and
// the JSON form alike; none is "other".
TEST(FormatsCli, InfoNamesEveryFormatItWrites) {
  TempDir tmp;
  TImageComponent src;
  src.Bitmap().Allocate(8, 6, pf24Bit);
  src.SaveToFileBMP(tmp / "in.bmp");
  ASSERT_FALSE(src.Aborting()) << src.LastError();
  const std::pair<const char*, const char*> formats[] = {{"bmp", "BMP"},  {"jpeg", "JPEG"}, {"gif", "GIF"},
                                                         {"pcx", "PCX"},  {"png", "PNG"},   {"tiff", "TIFF"},
                                                         {"webp", "WebP"}};
  // Each format goes to its own folder under the name x, with home and config inside tmp. The
  // program picks the extension, so the file is found as the folder's first entry.
  for (const auto& [option, name] : formats) {
    const std::string out = tmp / option;
    RunResult r = RunProgram(
        {PictaroBinary(), "convert", "--quiet", "--format", option, "--name", "x", "--out", out, tmp / "in.bmp"}, "",
        {"HOME=" + tmp.Path(), "PICTARO_CONFIG_DIR=" + (tmp / "cfg")});
    ASSERT_EQ(r.ExitCode, 0) << option << ": " << r.Err;
    const std::string file = out + "/" + std::filesystem::directory_iterator(out)->path().filename().string();
    r = Pictaro({"info", file});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("format=" + std::string(name) + "\n"), std::string::npos) << option << ": " << r.Out;
    r = Pictaro({"info", "--json", file});
    EXPECT_NE(r.Out.find("\"format\":\"" + std::string(name) + "\""), std::string::npos) << option << ": " << r.Out;
    // "other" may not appear anywhere in the JSON.
    EXPECT_EQ(r.Out.find("other"), std::string::npos) << r.Out;
  }
}

}  // namespace
}  // namespace pictaro
