/*
 * Checks Resample on tiny pictures whose results can be worked out by hand from integer kernel
 * weights in 256ths: Bell and triangle sums, Lanczos clamping, mirrored edges and filtering at the
 * same size. It also covers how requested sizes resolve (0 keeps an edge, -1 derives it from the
 * proportion and rounds as ImageMagick does), the pixel limit, the nearest-pixel copy that keeps
 * 1-bit format, the alpha plane following the colour, and filter names. Each test builds a fresh
 * bitmap and alpha plane, lets Resample replace them in place and reads the rows back. One test
 * reads the weight table that MakeContributors builds directly.
 */
#include "imaging/resample.h"

#include <gtest/gtest.h>

#include "image_builders.h"
#include "imaging/image_component.h"
#include "imaging/resample/contributors.h"

namespace pictaro {
namespace {

using test::GrayRow;
using test::Image1;
using test::Image24;
using test::RedRow;

// Applies Bell to the two pixels 0 and 255. For width 3, the left end uses the first-column
// weights checked below: (32 x 255 + 192 x 0 + 32 x 255) / 256 = 63.75, truncated to 63.
TEST(Resample, TwoPixelRowWithBell) {
  struct Case {
    int width;
    std::vector<int> expect;
  } cases[] = {
      {3, {63, 127, 223}},
      {4, {63, 92, 166, 223}},  // mirroring differs at the two edges
  };
  for (const auto& c : cases) {
    TWorkBitmap img = GrayRow({0, 255});
    TAlphaMask alpha;
    ASSERT_EQ(Resample(img, alpha, c.width, 1, rfBell), "");
    EXPECT_EQ(RedRow(img), c.expect) << c.width;
    EXPECT_EQ(img.PixelFormat(), pf24Bit);
  }
}

TEST(Resample, EnlargingBellWeightsOfFirstColumn) {
  // Enlarging 2 -> 3 gives scale 2, so output 0 sits on source 0 and draws on its neighbours at -1
  // and 1.
  TContributors c = MakeContributors(2, 3, KernelFor(rfBell));
  const TContributorList& l = c.Lists[0];
  std::vector<int> index(c.Index.begin() + l.Start, c.Index.begin() + l.Start + l.Count);
  std::vector<int> weight(c.Weight.begin() + l.Start, c.Weight.begin() + l.Start + l.Count);
  // On the left edge, index -1 mirrors to 1.
  EXPECT_EQ(index, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(weight, (std::vector<int>{32, 192, 32}));
  // The weights sum to exactly 256.
  EXPECT_EQ(l.Total, 256);
}

TEST(Resample, ReducingScalesKernelAndTruncates) {
  // 4 -> 2 with the triangle: scale 1/3, weights 28, 57, 85, 57, 28 (total 255);
  // (28*30 + 57*20 + 85*10 + 57*20 + 28*30) / 255 = 18.86 -> 18;
  // (28*20 + 57*30 + 85*40 + 57*40 + 28*30) / 255 = 34.47 -> 34 (right edge repeats 40).
  TWorkBitmap img = GrayRow({10, 20, 30, 40});
  TAlphaMask alpha;
  Resample(img, alpha, 2, 1, rfTriangle);
  EXPECT_EQ(RedRow(img), (std::vector<int>{18, 34}));
}

TEST(Resample, NegativeLobesAreClampedNotWrapped) {
  // Lanczos rings around the step; sums below 0 or above 255 x total must
  // clamp to black and white instead of wrapping around to the other end.
  TWorkBitmap img = GrayRow({0, 0, 0, 255, 255, 255});
  TAlphaMask alpha;
  Resample(img, alpha, 17, 1, rfLanczos3);
  std::vector<int> row = RedRow(img);
  // Output 8 lands on source 2.5, midway across the step (scale 16 / 5 = 3.2), so it is left
  // unchecked.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_LT(row[i], 64) << i;
  for (std::size_t i = 9; i < 17; ++i) EXPECT_GT(row[i], 191) << i;
  // These ringing samples must be pinned at the ends of the range.
  EXPECT_EQ(row[5], 0);
  EXPECT_EQ(row[11], 255);
}

// Against a 400 x 200 source: 0 keeps the source edge, and -1 derives an edge from the other one,
// so 300 high gives 400 x 300 / 200 = 600 wide and 1 wide gives 200 / 400 = 0.5, which becomes 1.
// Other negatives count by their magnitude, so -50 gives 50.
TEST(Resample, SizeRules) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {
      {-1, 300, 600, 300}, {0, 0, 400, 200}, {-50, 20, 50, 20}, {800, -1, 800, 400},
      {0, -1, 400, 200},   {-1, 0, 1, 200},   {1, -1, 1, 1},    {-1, 1, 2, 1},
  };
  for (const auto& c : cases) {
    TWorkBitmap img = Image24(400, 200, [](int x, int y) { return MakeRGB(std::uint8_t(x), std::uint8_t(y), 7); });
    TAlphaMask alpha;
    ASSERT_EQ(Resample(img, alpha, c.w, c.h, rfBell), "");
    EXPECT_EQ(img.Width(), c.ew) << c.w << "," << c.h;
    EXPECT_EQ(img.Height(), c.eh) << c.w << "," << c.h;
  }
}

TEST(Resample, OpenEdgeIsRoundedAsImageMagickDoes) {
  // The kept proportion is rounded, not truncated: "-resize x4" of 7 x 5
  // gives 6 x 4 and "-resize 64x" of 30 x 20 gives 64 x 43 in ImageMagick.
  struct Case {
    int w, h, nw, nh, ew, eh;
  } cases[] = {{7, 5, -1, 4, 6, 4}, {30, 20, 64, -1, 64, 43}, {5, 7, 4, -1, 4, 6}, {3, 1, -1, 2, 6, 2}};
  for (const auto& c : cases) {
    TWorkBitmap img = Image24(c.w, c.h, [](int x, int y) { return MakeRGB(std::uint8_t(x), std::uint8_t(y), 7); });
    TAlphaMask alpha;
    ASSERT_EQ(Resample(img, alpha, c.nw, c.nh, rfBell), "");
    EXPECT_EQ(img.Width(), c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(img.Height(), c.eh) << c.w << "x" << c.h;
  }
  // 2000 x 640 / 3000 = 426.67, which rounds up to 427.
  EXPECT_EQ(ScaledEdge(2000, 640.0 / 3000), 427);
  EXPECT_EQ(ScaledEdge(15, 101.0 / 6), 252);  // 252.49999..., as ImageMagick rounds it
  // 5 x 0.01 = 0.05 still gives 1, never 0.
  EXPECT_EQ(ScaledEdge(5, 0.01), 1);
}

TEST(Resample, SameSizeStillFilters) {
  // Scale 1: weights 32, 192, 32; the left edge mirrors to pixel 1, the
  // right edge repeats the last pixel.
  TWorkBitmap img = GrayRow({0, 255, 0});
  TAlphaMask alpha;
  // Zero for both edges keeps 3 x 1. The outputs are (32 x 255 + 32 x 255) / 256 = 63, then 192 x
  // 255 / 256 = 191.25 -> 191, then 32 x 255 / 256 = 31.9 -> 31.
  Resample(img, alpha, 0, 0, rfBell);
  EXPECT_EQ(RedRow(img), (std::vector<int>{63, 191, 31}));
}

TEST(Resample, BothNegativeOrEmptyDoNothing) {
  TWorkBitmap img = GrayRow({1, 2, 3});
  TAlphaMask alpha;
  // Both edges at -1 leave the picture alone and report no error.
  EXPECT_EQ(Resample(img, alpha, -1, -1, rfBell), "");
  EXPECT_EQ(img.Width(), 3);
  TWorkBitmap empty;
  // An empty picture gives no error and stays empty.
  EXPECT_EQ(Resample(empty, alpha, 10, 10, rfBell), "");
  EXPECT_TRUE(empty.Empty());
}

TEST(Resample, RefusesSizeOverTheLimitAndKeepsTheImage) {
  TImageComponent comp;
  comp.Bitmap() = GrayRow({1, 2, 3});
  comp.IO().Limits.MaxPixels = 1000;
  // 100 x 11 = 1100 pixels is over the limit of 1000. The call fails, the component records the
  // message, and the bitmap keeps its 3 pixels.
  EXPECT_FALSE(comp.Proc().Resample(100, 11, rfBell));
  EXPECT_TRUE(comp.Aborting());
  EXPECT_EQ(comp.LastError(), "image too large: 100 x 11");
  EXPECT_EQ(comp.Bitmap().Width(), 3);
  TWorkBitmap img = GrayRow({1, 2, 3});
  TAlphaMask alpha;
  // Without a component, the default limit still refuses 4.9 billion pixels.
  EXPECT_EQ(Resample(img, alpha, 70000, 70000, rfBell), "image too large: 70000 x 70000");
  // The negative edge is reported by its magnitude, and negating -2147483647 still fits in an int.
  EXPECT_EQ(Resample(img, alpha, 3, -2147483647, rfBell), "image too large: 3 x 2147483647");
}

TEST(Resample, SinglePixelFillsTheDestination) {
  TWorkBitmap img = Image24(1, 1, [](int, int) { return MakeRGB(10, 20, 30); });
  TAlphaMask alpha;
  // With one source pixel, every weight falls on that pixel, so each destination pixel gets its
  // colour.
  Resample(img, alpha, 3, 2, rfBell);
  ASSERT_EQ(img.Width(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.PixelAt(x, y), MakeRGB(10, 20, 30));
}

TEST(Resample, OneBitWithKernelBecomesGray) {
  // The set bit counts as 255, so the result matches the gray row 0, 255 above, now in 24-bit.
  TWorkBitmap img = Image1(2, 1, [](int x, int) { return x == 1; });
  TAlphaMask alpha;
  Resample(img, alpha, 3, 1, rfBell);
  ASSERT_EQ(img.PixelFormat(), pf24Bit);
  EXPECT_EQ(RedRow(img), (std::vector<int>{63, 127, 223}));
  EXPECT_EQ(img.PixelAt(1, 0), MakeRGB(127, 127, 127));
}

TEST(Resample, NoneCopiesNearestPixelInOwnFormat) {
  // Columns trunc(i * 3 / 5) = 0 0 1 1 2, rows trunc(r * 2 / 3) = 0 0 1.
  TWorkBitmap bits = Image1(3, 2, [](int x, int y) { return (x + y) % 2 == 0; });
  TAlphaMask alpha;
  Resample(bits, alpha, 5, 3, rfNone);
  ASSERT_EQ(bits.PixelFormat(), pf1Bit);
  // Source row 0 is 1 0 1, so columns 0 0 1 1 2 give 11001; output row 2 reads source row 1, which
  // is 0 1 0.
  const char* expect[] = {"11001", "11001", "00110"};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bits.BitAt(x, y), expect[y][x] == '1') << x << "," << y;

  TWorkBitmap img = GrayRow({10, 20, 30});
  Resample(img, alpha, 5, 1, rfNone);
  EXPECT_EQ(RedRow(img), (std::vector<int>{10, 10, 20, 20, 30}));
}

TEST(Resample, AlphaPlaneFollowsTheImage) {
  TWorkBitmap img = GrayRow({0, 255});
  TAlphaMask alpha;
  alpha.Allocate(2, 1);
  alpha.Data = {0, 255};
  alpha.Full = false;
  // The plane is filtered with the same weights as the colour, so it gives the same 63, 127, 223.
  Resample(img, alpha, 3, 1, rfBell);
  ASSERT_EQ(alpha.Width, 3);
  ASSERT_EQ(alpha.Height, 1);
  EXPECT_EQ(alpha.Data, (std::vector<std::uint8_t>{63, 127, 223}));
  EXPECT_FALSE(alpha.Full);

  TWorkBitmap other = GrayRow({0, 255});
  TAlphaMask opaque;
  opaque.Allocate(2, 1);
  // Resizing a full plane to 7 x 5 gives 35 values and keeps it full.
  Resample(other, opaque, 7, 5, rfNone);
  EXPECT_EQ(opaque.Data.size(), 35u);
  EXPECT_TRUE(opaque.Full);
}

TEST(Resample, FilterNames) {
  TResampleFilter f = rfNone;
  EXPECT_TRUE(ResampleFilterFromName("Bell", &f));
  EXPECT_EQ(f, rfBell);
  EXPECT_TRUE(ResampleFilterFromName("lanczos3", &f));
  EXPECT_EQ(f, rfLanczos3);
  // Name matching ignores case, and quadratic, ImageMagick's name, is not among the accepted
  // names.
  EXPECT_FALSE(ResampleFilterFromName("quadratic", &f));
}

}  // namespace
}  // namespace pictaro
