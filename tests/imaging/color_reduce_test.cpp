/*
 * Tests the colour reduction routines: ordered dithering and thresholding to one bit per pixel,
 * reduction to a given number of colours through TQuantizer, expansion of one-bit pictures back to
 * 24 bits, and splitting a picture into two colours. Colours counts a picture's distinct colours
 * through Key, and SamePixels compares two bitmaps byte for byte, so a call that must change
 * nothing is checked exactly. Several cases recompute the expected bits from the 8 x 8 dither
 * matrix and the luminance formula written out below.
 */
#include "imaging/color_reduce.h"

#include <gtest/gtest.h>

#include <set>

#include "image_builders.h"
#include "imaging/quantizer.h"

namespace pictaro {
namespace {

using test::GrayRow;
using test::Image1;
using test::Image24;
using test::RedRow;

// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7; (1, 2, 3) gives 0x010203,
// so colours compare and sort as plain integers.
std::uint32_t Key(TRGB c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

std::set<std::uint32_t> Colours(const TWorkBitmap& img) {
  std::set<std::uint32_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.insert(Key(img.PixelAt(x, y)));
  return out;
}

// Size and pixel format are checked first, so the row compare of a.RowBytes() bytes never runs
// between bitmaps of different shape.
bool SamePixels(const TWorkBitmap& a, const TWorkBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.RowBytes(), b.Row(y))) return false;
  return true;
}

// A picture with many colours: 64 x 48 = 3072 distinct ones.
TWorkBitmap Gradient(int w = 64, int h = 48) {
  // Red x * 4 and green y * 5 stay below 256 at the default size, and each (x, y) gives its own
  // red and green pair, hence 3072 distinct colours.
  return Image24(w, h, [](int x, int y) {
    return MakeRGB(std::uint8_t(x * 4), std::uint8_t(y * 5), std::uint8_t((x * y) & 255));
  });
}

TEST(ConvertToBWOrdered, UniformMidGrayFollowsTheMatrix) {
  TWorkBitmap img = Image24(16, 16, [](int, int) { return MakeRGB(128, 128, 128); });
  // Gray 128 gives L = 100 * 128 div 400 = 32, the value compared against the matrix below.
  ConvertToBWOrdered(img);
  ASSERT_EQ(img.PixelFormat(), pf1Bit);
  EXPECT_TRUE(img.BitAt(0, 0));   // L = 32 > D[0][0] = 0
  EXPECT_FALSE(img.BitAt(1, 0));  // 32 <= D[1][0] = 48
  EXPECT_FALSE(img.BitAt(0, 1));  // 32 <= D[0][1] = 32
}

TEST(ConvertToBWOrdered, LevelsAgainstTheWholeMatrix) {
  // L = (21 R + 71 G + 8 B) div 400; a pixel is white when L > D[x mod 8][y mod 8].
  const int d[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                       {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                       {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                       {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // Green is 0, so only the red and blue weights count: level 200 gives L = 29 * 200 div 400 = 14,
  // white wherever the matrix entry is below 14; level 0 gives L = 0 and no white pixel at all.
  for (int level : {0, 20, 100, 200, 255}) {
    TWorkBitmap img = Image24(10, 9, [&](int, int) { return MakeRGB(std::uint8_t(level), 0, std::uint8_t(level)); });
    ConvertToBWOrdered(img);
    const int l = (21 * level + 8 * level) / 400;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(img.BitAt(x, y), l > d[x % 8][y % 8]) << level << " " << x << "," << y;
  }
}

TEST(ConvertTo, TwoColoursIsTheOrderedDither) {
  TWorkBitmap a = Gradient(), b = Gradient();
  // Two colours must give exactly the ordered dither, and one colour with the flag set must give
  // the automatic threshold (-1).
  ConvertTo(a, 2, false);
  ConvertToBWOrdered(b);
  EXPECT_TRUE(SamePixels(a, b));
  TWorkBitmap c = Gradient(), d = Gradient();
  ConvertTo(c, 1, true);
  ConvertToBWThreshold(d, -1);
  EXPECT_TRUE(SamePixels(c, d));
}

TEST(ConvertTo, ColourCountsAbove1024ChangeNothing) {
  for (int n : {1025, 16000}) {
    TWorkBitmap img = Gradient();
    const TWorkBitmap before = img;
    ConvertTo(img, n, false);
    EXPECT_TRUE(SamePixels(img, before)) << n;
  }
  TWorkBitmap img = Gradient();
  const TWorkBitmap before = img;
  // The gradient's 3072 colours exceed 1024, so at the limit the picture must change and end with
  // at most 1024 colours.
  ConvertTo(img, 1024, false);
  EXPECT_FALSE(SamePixels(img, before));
  EXPECT_LE(Colours(img).size(), 1024u);
}

TEST(ConvertTo, ImagesWithFewColoursKeepTheirPixels) {
  // A gray picture has at most 256 distinct colours even where x * 6 + y wraps past 255, so a
  // request for 256 keeps it as it is.
  TWorkBitmap gray = Image24(40, 30, [](int x, int y) { auto v = std::uint8_t(x * 6 + y); return MakeRGB(v, v, v); });
  TWorkBitmap few = Image24(20, 10, [](int x, int y) { return MakeRGB(std::uint8_t(x * 10), std::uint8_t(y * 20), 3); });
  // Red x * 10 for 20 columns and green y * 20 for 10 rows give 20 x 10 = 200 colours, fewer than
  // the 256 asked for.
  ASSERT_EQ(Colours(few).size(), 200u);
  for (TWorkBitmap* img : {&gray, &few}) {
    const TWorkBitmap before = *img;
    ConvertTo(*img, 256, false);
    EXPECT_TRUE(SamePixels(*img, before));
  }
}

TEST(ConvertTo, SixteenColoursAreMultiplesOfEight) {
  TWorkBitmap img = Gradient();
  ConvertTo(img, 16, false);
  auto colours = Colours(img);
  EXPECT_LE(colours.size(), 16u);
  EXPECT_GT(colours.size(), 8u);
  // Masking the three low bits of each channel checks that every channel is a multiple of 8.
  for (auto c : colours) EXPECT_EQ(c & 0x070707, 0u) << std::hex << c;
}

TEST(ConvertTo, BoxSplitByHand) {
  // Red bins 0, 1, 30, 31 into three boxes: the first cut falls between the
  // pairs, the second splits the lower pair; the upper pair's mean bin 30.5
  // rounds to even (30 -> 240).
  TWorkBitmap img = GrayRow({0, 0, 0, 0});
  const std::uint8_t reds[] = {0, 8, 240, 248};
  for (int x = 0; x < 4; ++x) img.SetPixel(x, 0, MakeRGB(reds[x], 0, 0));
  TQuantizer q(img, 3);
  EXPECT_EQ(q.Method(), TQuantizer::qmBoxes);
  ASSERT_EQ(q.UsedColors(), 3);
  EXPECT_EQ(q.Palette()[0], MakeRGB(0, 0, 0));
  EXPECT_EQ(q.Palette()[1], MakeRGB(240, 0, 0));
  EXPECT_EQ(q.Palette()[2], MakeRGB(8, 0, 0));
  ConvertTo(img, 3, false);
  std::vector<int> red;
  for (int x = 0; x < 4; ++x) red.push_back(img.PixelAt(x, 0).r);
  // 248 shares the upper box with 240 and takes its colour, while 8 keeps the box of its own.
  EXPECT_EQ(red, (std::vector<int>{0, 8, 240, 240}));
}

// Each of the three conversions must leave a one-bit picture byte for byte as it was.
TEST(ConvertTo, OneBitImagesAreLeftAlone) {
  TWorkBitmap img = Image1(9, 3, [](int x, int) { return x % 2; });
  const TWorkBitmap before = img;
  ConvertTo(img, 16, false);
  ConvertToBWOrdered(img);
  ConvertToBWThreshold(img, 100);
  EXPECT_TRUE(SamePixels(img, before));
}

TEST(ConvertToBWThreshold, AutomaticOnBlackAndWhiteHalves) {
  TWorkBitmap img = Image24(10, 4, [](int x, int) { return x < 5 ? MakeRGB(0, 0, 0) : MakeRGB(255, 255, 255); });
  ConvertToBWThreshold(img, -1);
  ASSERT_EQ(img.PixelFormat(), pf1Bit);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(img.BitAt(x, 2), x >= 5);
}

TEST(ConvertToBWThreshold, AverageIsTakenRowByRow) {
  // Gray rows [1, 2] and [0, 1]: row averages 3 div 2 = 1 and 1 div 2 = 0,
  // then (1 + 0) div 2 = 0, so even the black pixel is at the threshold
  // (a whole-image average, 4 div 4 = 1, would make it black).
  const int v[2][2] = {{1, 2}, {0, 1}};
  TWorkBitmap img = Image24(2, 2, [&](int x, int y) { auto g = std::uint8_t(v[y][x]); return MakeRGB(g, g, g); });
  ConvertToBWThreshold(img, -1);
  EXPECT_TRUE(img.BitAt(0, 1));
}

TEST(ConvertToBWThreshold, ExplicitThresholdIsInclusive) {
  // Gray levels 197, 198 and 199 against threshold 198: 198 turns white, so a level equal to the
  // threshold counts as white.
  TWorkBitmap img = Image24(3, 1, [](int x, int) { auto v = std::uint8_t(197 + x); return MakeRGB(v, v, v); });
  ConvertToBWThreshold(img, 198);
  EXPECT_FALSE(img.BitAt(0, 0));
  EXPECT_TRUE(img.BitAt(1, 0));
  EXPECT_TRUE(img.BitAt(2, 0));
}

TEST(ConvertTo24Bit, ExpandsOnlyOneBitImages) {
  TWorkBitmap img = Image1(10, 2, [](int x, int y) { return (x + y) % 3 == 0; });
  // A set bit becomes white 255 and a clear bit black; the second call on a 24-bit picture must
  // change nothing.
  ConvertTo24Bit(img);
  ASSERT_EQ(img.PixelFormat(), pf24Bit);
  ASSERT_EQ(img.Width(), 10);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(img.PixelAt(x, y), (x + y) % 3 == 0 ? MakeRGB(255, 255, 255) : MakeRGB(0, 0, 0));
  const TWorkBitmap before = img;
  ConvertTo24Bit(img);
  EXPECT_TRUE(SamePixels(img, before));
}

TEST(ReduceToTwoColors, KeepsTwoColoursDarkerFirst) {
  const TRGB light = MakeRGB(250, 200, 10), dark = MakeRGB(20, 0, 90);
  // First colour seen is the light one: bits are inverted so entry 0 is dark.
  TWorkBitmap img = Image24(9, 2, [&](int x, int y) { return (x + y) % 2 ? dark : light; });
  TTwoColorImage two = ReduceToTwoColors(img);
  EXPECT_TRUE(two.Exact);
  EXPECT_EQ(two.Palette[0], dark);
  EXPECT_EQ(two.Palette[1], light);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(two.Image.BitAt(x, y), (x + y) % 2 == 0);
  EXPECT_EQ(img.PixelFormat(), pf24Bit);  // the source stays as it was
}

TEST(ReduceToTwoColors, MoreColoursAreDitheredBlackAndWhite) {
  TWorkBitmap img = Gradient(16, 16);
  TTwoColorImage two = ReduceToTwoColors(img);
  // The 16 x 16 gradient has more than two colours, so the result is black and white and must
  // equal the ordered dither of the same picture.
  EXPECT_FALSE(two.Exact);
  EXPECT_EQ(two.Palette[0], MakeRGB(0, 0, 0));
  EXPECT_EQ(two.Palette[1], MakeRGB(255, 255, 255));
  ConvertToBWOrdered(img);
  EXPECT_TRUE(SamePixels(two.Image, img));
}

TEST(ReduceToTwoColors, OneColourIsKeptNotDithered) {
  TWorkBitmap white = Image24(16, 16, [](int, int) { return MakeRGB(255, 255, 255); });
  TTwoColorImage w = ReduceToTwoColors(white);
  EXPECT_TRUE(w.Exact);
  EXPECT_EQ(w.Palette[1], MakeRGB(255, 255, 255));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_TRUE(w.Image.BitAt(x, y));
  TWorkBitmap navy = Image24(3, 3, [](int, int) { return MakeRGB(0, 0, 80); });
  // A single colour is placed by its lightness: white goes to entry 1 with every bit set, navy to
  // entry 0 with its bits clear.
  TTwoColorImage n = ReduceToTwoColors(navy);
  EXPECT_EQ(n.Palette[0], MakeRGB(0, 0, 80));
  EXPECT_FALSE(n.Image.BitAt(1, 1));
}

}  // namespace
}  // namespace pictaro
