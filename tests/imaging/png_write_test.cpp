// PNG writing: colour types chosen from the record, palette output through
// the quantizer, alpha, physical size; pngcheck and ImageMagick accept it.
#include <gtest/gtest.h>

#include "image_builders.h"
#include "imaging/image_component.h"
#include "support/engine_corpus.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

// A 40×30 picture whose channels are x·6, y·8 and x xor y. At this size the largest values are 234
// and 232, so no cast wraps.
TWorkBitmap Colourful(int w = 40, int h = 30) {
  return Image24(w, h, [](int x, int y) { return MakeRGB(std::uint8_t(x * 6), std::uint8_t(y * 8), std::uint8_t(x ^ y)); });
}

// Saves, checks the file with pngcheck, and loads it back.
void SaveCheckLoad(TImageComponent& c, const std::string& path, TImageComponent& back) {
  c.SaveToFilePNG(path);
  // An ASSERT in this helper returns only from the helper, so the calling test keeps running after
  // a failed save or load. pngcheck runs only where it is installed.
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  if (HaveTool("/usr/bin/pngcheck")) {
    RunResult r = RunProgram({"/usr/bin/pngcheck", "-q", path});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  }
  back.LoadFromFile(path);
  ASSERT_FALSE(back.Aborting()) << back.LastError();
}

// Returns the standard output of identify for the given format string; callers check HaveTool
// first.
std::string Identify(const std::string& path, const char* format) {
  return RunProgram({"/usr/bin/identify", "-format", format, path}).Out;
}

TEST(PngWrite, RgbRoundTripsExactly) {
  TempDir tmp;
  // Each of filters 0 to 2, with and without interlacing, must read back identical pixels and the
  // same interlace flag.
  for (std::uint8_t filter : {0, 1, 2}) {
    for (bool interlaced : {false, true}) {
      TImageComponent c, back;
      c.Bitmap() = Colourful();
      c.FormatParams().PngFilter = filter;
      c.FormatParams().PngInterlaced = interlaced;
      SaveCheckLoad(c, tmp / "out.png", back);
      EXPECT_EQ(MaxDifference(PixelsOf(back.Bitmap(), nullptr), PixelsOf(c.Bitmap(), nullptr), false), 0);
      EXPECT_EQ(back.FormatParams().SamplesPerPixel, 3);
      EXPECT_EQ(back.FormatParams().PngInterlaced, interlaced);
    }
  }
  // Every pass writes out.png, so identify sees only the last file written, filter 2 interlaced.
  if (HaveTool("/usr/bin/identify")) {
    EXPECT_EQ(Identify(tmp / "out.png", "%wx%h %[type]"), "40x30 TrueColor");
  }
}

TEST(PngWrite, PhysicalSizeRoundTrips) {
  TempDir tmp;
  TImageComponent c, back;
  c.Bitmap() = Colourful();
  c.FormatParams().DpiX = 300;
  c.FormatParams().DpiY = 72;
  SaveCheckLoad(c, tmp / "out.png", back);
  EXPECT_EQ(back.FormatParams().DpiX, 300);
  EXPECT_EQ(back.FormatParams().DpiY, 72);
}

TEST(PngRead, PhysicalSizeAboveTheLimitReadsAs65535) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  TempDir tmp;
  // ImageMagick writes 39370079 pixels per metre: a million dots per inch.
  ASSERT_EQ(RunProgram({"/usr/bin/convert", "-size", "2x2", "xc:red", "-units", "PixelsPerInch", "-density", "1000000",
                        tmp / "dense.png"})
                .ExitCode,
            0);
  TImageComponent c;
  c.LoadFromFile(tmp / "dense.png");
  ASSERT_FALSE(c.Aborting()) << c.LastError();
  EXPECT_EQ(c.FormatParams().DpiX, 65535);
  EXPECT_EQ(c.FormatParams().DpiY, 65535);
}

TEST(PngWrite, AlphaPlaneGivesRgba) {
  TempDir tmp;
  TImageComponent c, back;
  c.Bitmap() = Colourful();
  c.Alpha().Allocate(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) c.Alpha().Row(y)[x] = static_cast<std::uint8_t>(x * 6);
  c.Alpha().Full = false;
  SaveCheckLoad(c, tmp / "out.png", back);
  EXPECT_EQ(back.FormatParams().SamplesPerPixel, 4);
  EXPECT_EQ(MaxDifference(PixelsOf(back.Bitmap(), &back.Alpha()), PixelsOf(c.Bitmap(), &c.Alpha()), true), 0);
  // A full plane is no reason for an alpha channel.
  TImageComponent opaque, back2;
  opaque.Bitmap() = Colourful();
  // The plane is only allocated, with Full left as allocation sets it, and the file is expected to
  // have three samples.
  opaque.Alpha().Allocate(40, 30);
  SaveCheckLoad(opaque, tmp / "opaque.png", back2);
  EXPECT_EQ(back2.FormatParams().SamplesPerPixel, 3);
}

TEST(PngWrite, OneSamplePerPixelGivesAPaletteWithTheBackgroundFirst) {
  TempDir tmp;
  TImageComponent c, back;
  const TRGB colours[] = {MakeRGB(200, 10, 10), MakeRGB(10, 200, 10), MakeRGB(10, 10, 200)};
  // Colours cycle along each row, so they first appear at (0,0), (1,0) and (2,0) in array order.
  // That is the order expected after the background entry.
  c.Bitmap() = Image24(9, 5, [&](int x, int y) { return colours[(x + y) % 3]; });
  c.FormatParams().SamplesPerPixel = 1;
  c.FormatParams().BitsPerSample = 8;
  c.FormatParams().PngBackground = MakeRGB(1, 2, 3);
  SaveCheckLoad(c, tmp / "out.png", back);
  const TFormatParams& p = back.FormatParams();
  ASSERT_EQ(p.ColorMapCount, 256) << "n = 255 colours after the background";
  EXPECT_EQ(p.ColorMap[0], MakeRGB(1, 2, 3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.ColorMap[static_cast<std::size_t>(i + 1)], colours[i]);
  for (std::size_t i = 4; i < 256; ++i) ASSERT_EQ(p.ColorMap[i], TRGB{}) << "unused entries are zero";
  EXPECT_EQ(MaxDifference(PixelsOf(back.Bitmap(), nullptr), PixelsOf(c.Bitmap(), nullptr), false), 0);
}

TEST(PngWrite, PaletteSizeFollowsTheBitDepthAndAlphaMakesEntryZeroTransparent) {
  TempDir tmp;
  TImageComponent c, back;
  c.Bitmap() = Colourful();
  c.Alpha().Allocate(40, 30);
  // One pixel is fully transparent and one is partly transparent. The other alpha values are left
  // as allocated, and (0,0) is expected to read back opaque.
  c.Alpha().Row(3)[4] = 0;
  c.Alpha().Row(5)[6] = 200;
  c.Alpha().Full = false;
  c.FormatParams().SamplesPerPixel = 1;
  c.FormatParams().BitsPerSample = 4;
  SaveCheckLoad(c, tmp / "out.png", back);
  EXPECT_EQ(back.FormatParams().ColorMapCount, 17);
  EXPECT_EQ(back.Alpha().Row(3)[4], 0);
  EXPECT_EQ(back.Alpha().Row(5)[6], 0) << "any alpha below 255 takes the transparent entry";
  EXPECT_EQ(back.Alpha().Row(0)[0], 255);
  if (HaveTool("/usr/bin/identify")) {
    EXPECT_EQ(Identify(tmp / "out.png", "%[type]"), "PaletteAlpha");
  }
}

TEST(PngWrite, OneBitOutput) {
  TempDir tmp;
  // A 24-bit picture after a 1-bit read: the two-colour reduction, which
  // keeps two colours as a 1-bit palette.
  TImageComponent c, back;
  const TRGB dark = MakeRGB(20, 0, 60), light = MakeRGB(240, 230, 0);
  // Columns 0 to 3 are light and 4 to 10 are dark, so (0,0) reads back light and (8,2) dark.
  c.Bitmap() = Image24(11, 3, [&](int x, int) { return x < 4 ? light : dark; });
  c.FormatParams().BitsPerSample = 1;
  c.FormatParams().SamplesPerPixel = 1;
  SaveCheckLoad(c, tmp / "two.png", back);
  ASSERT_EQ(back.Bitmap().PixelFormat(), pf24Bit);
  EXPECT_EQ(back.Bitmap().PixelAt(0, 0), light);
  EXPECT_EQ(back.Bitmap().PixelAt(8, 2), dark);
  EXPECT_EQ(back.FormatParams().BitsPerSample, 1);
  EXPECT_EQ(back.FormatParams().ColorMap, (std::vector<TRGB>{dark, light})) << "the darker colour first";
  // A 1-bit picture is written as 1-bit gray even when the record says RGB.
  TImageComponent bits, back2;
  // (x·y) % 3 == 1 gives a pattern that varies both ways: (1,1) and (2,2) are set, while (1,2) is
  // not.
  bits.Bitmap() = Image1(13, 4, [](int x, int y) { return (x * y) % 3 == 1; });
  bits.FormatParams().BitsPerSample = 1;
  bits.FormatParams().SamplesPerPixel = 3;
  SaveCheckLoad(bits, tmp / "bits.png", back2);
  ASSERT_EQ(back2.Bitmap().PixelFormat(), pf1Bit);
  EXPECT_EQ(MaxDifference(PixelsOf(back2.Bitmap(), nullptr), PixelsOf(bits.Bitmap(), nullptr), false), 0);
  if (HaveTool("/usr/bin/identify")) {
    EXPECT_EQ(Identify(tmp / "bits.png", "%[bit-depth]"), "1");
  }
  // Without a 1-bit read the 1-bit picture is expanded to RGB.
  TImageComponent rgb, back3;
  // Copies the 1-bit bitmap into a component with the default record, so only the record differs
  // from the save before.
  rgb.Bitmap() = bits.Bitmap();
  SaveCheckLoad(rgb, tmp / "rgb.png", back3);
  EXPECT_EQ(back3.FormatParams().SamplesPerPixel, 3);
  EXPECT_EQ(MaxDifference(PixelsOf(back3.Bitmap(), nullptr), PixelsOf(bits.Bitmap(), nullptr), false), 0);
}

TEST(PngWrite, WhiteBlackAndColouredOneBitPalettesLoadAsTheyLook) {
  // Palette (white, black) inverts to our 1 = white; other two-colour
  // palettes expand to 24 bits through the palette.
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  TempDir tmp;
  // PIL writes the palette given and 1-bit indices.
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.new('P', (10, 2))\n"
      "im.putpalette(list(map(int, sys.argv[2].split(','))))\n"
      "for x in range(10):\n  im.putpixel((x, 0), x % 2); im.putpixel((x, 1), 1)\n"
      "im.save(sys.argv[1], bits=1)\n";
  WriteFile(tmp / "make.py", script);
  // Each case gives a palette as six comma-separated numbers, the pixel format the file must load
  // as, and the colours of index 0 and index 1.
  struct Case {
    const char* palette;
    TPixelFormat format;
    TRGB index0, index1;
  } cases[] = {
      {"255,255,255,0,0,0", pf1Bit, MakeRGB(255, 255, 255), MakeRGB(0, 0, 0)},
      {"0,0,0,255,255,255", pf1Bit, MakeRGB(0, 0, 0), MakeRGB(255, 255, 255)},
      {"0,0,128,255,255,0", pf24Bit, MakeRGB(0, 0, 128), MakeRGB(255, 255, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.palette);
    RunResult r = RunProgram({"/usr/bin/python3", tmp / "make.py", tmp / "p.png", c.palette});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Byte 24 is the IHDR bit depth: 8 signature bytes come first, then the chunk length, type,
    // width and height, 4 bytes each.
    ASSERT_EQ(ReadFile(tmp / "p.png")[24], 1) << "IHDR bit depth";
    TImageComponent comp;
    comp.LoadFromFile(tmp / "p.png");
    ASSERT_FALSE(comp.Aborting()) << comp.LastError();
    EXPECT_EQ(comp.Bitmap().PixelFormat(), c.format);
    // Row 0 alternates indices 0 and 1 and row 1 is all 1, so (0,0) shows index 0 while (1,0) and
    // (9,1) show index 1. Only the red and blue channels are compared.
    const TPixels p = PixelsOf(comp.Bitmap(), nullptr);
    EXPECT_EQ(p.At(0, 0).r, c.index0.r);
    EXPECT_EQ(p.At(0, 0).b, c.index0.b);
    EXPECT_EQ(p.At(1, 0).r, c.index1.r);
    EXPECT_EQ(p.At(9, 1).b, c.index1.b);
    if (c.format == pf1Bit) {
      // Ten pixels fill all of byte 0 and the top two bits of byte 1, so the low six bits of byte
      // 1 are padding.
      EXPECT_EQ(comp.Bitmap().Row(0)[1] & 0x3F, 0) << "padding bits stay clear";
    }
  }
}

}  // namespace
}  // namespace pictaro
