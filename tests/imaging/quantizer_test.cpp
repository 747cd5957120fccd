/*
 * Checks TQuantizer, which builds a palette of a requested size from a bitmap and maps colours to
 * its indices. It uses an exact list in order of first appearance when the colours fit, a gray
 * ramp when 256 entries are asked of a gray image, and a learnt network otherwise. The tests
 * expect unused palette entries to be zero, a request for 5000 entries to be cut to 1024, and a
 * 1-bit bitmap to give no colours.
 */
#include "imaging/quantizer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "image_builders.h"

namespace pictaro {
namespace {

using test::Image24;

// Sum of the absolute channel differences, used here to judge nearness.
int Distance(TRGB a, TRGB b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST(Quantizer, ExactListInOrderOfFirstAppearance) {
  const TRGB c[] = {MakeRGB(9, 9, 9), MakeRGB(200, 0, 0), MakeRGB(0, 0, 200)};
  // Row 0 reads c0 c1 c2 c0 c1, so the colours first appear in array order.
  TWorkBitmap img = Image24(5, 2, [&](int x, int y) { return c[(x + 2 * y) % 3]; });
  TQuantizer q(img, 8);
  EXPECT_EQ(q.Method(), TQuantizer::qmExactList);
  ASSERT_EQ(q.UsedColors(), 3);
  ASSERT_EQ(q.Palette().size(), 8u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(q.Palette()[static_cast<std::size_t>(i)], c[i]);
    EXPECT_EQ(q.Map(c[i]), i);
  }
  for (std::size_t i = 3; i < 8; ++i) EXPECT_EQ(q.Palette()[i], TRGB{}) << "unused entries are zero";
}

TEST(Quantizer, ColourMissingFromExactListMapsToNearestEntry) {
  const TRGB c[] = {MakeRGB(0, 0, 0), MakeRGB(100, 100, 100), MakeRGB(200, 0, 0)};
  TWorkBitmap img = Image24(3, 1, [&](int x, int) { return c[x]; });
  TQuantizer q(img, 16);
  // By summed differences, (190,10,0) is 20 from entry 2 and (90,100,110) is 20 from entry 1.
  // (50,50,50) is 150 from both entry 0 and entry 1. (255,255,255) is 465 from entry 1, against
  // 565 and 765 from the others.
  EXPECT_EQ(q.Map(MakeRGB(190, 10, 0)), 2);
  EXPECT_EQ(q.Map(MakeRGB(90, 100, 110)), 1);
  EXPECT_EQ(q.Map(MakeRGB(50, 50, 50)), 0) << "150 from both: the first wins";
  EXPECT_EQ(q.Map(MakeRGB(255, 255, 255)), 1);
}

TEST(Quantizer, GrayRampFor256ColoursOfAGrayImage) {
  // 300 gray pixels with only a few levels: still the ramp, not the list.
  TWorkBitmap img = Image24(30, 10, [](int x, int) { auto v = std::uint8_t(x * 3); return MakeRGB(v, v, v); });
  TQuantizer q(img, 256);
  EXPECT_EQ(q.Method(), TQuantizer::qmGrayRamp);
  EXPECT_EQ(q.Palette()[77], MakeRGB(77, 77, 77));
  EXPECT_EQ(q.Map(MakeRGB(77, 1, 2)), 77);
  // Asking for 255 entries instead of 256 loses the ramp, and the 30 levels then fit an exact
  // list.
  TQuantizer fewer(img, 255);
  EXPECT_EQ(fewer.Method(), TQuantizer::qmExactList);
}

// The network learns from images of every size; a sample step larger than
// the picture must wrap inside it (the sanitizer run checks the reads).
TEST(Quantizer, NetworkOnSmallAndLargerImages) {
  for (int side : {12, 13, 17, 22, 23, 40}) {
    TWorkBitmap img = Image24(side, side, [](int x, int y) {
      return MakeRGB(std::uint8_t(x * 11), std::uint8_t(y * 7), std::uint8_t((x * 5 + y * 3) * 3));
    });
    TQuantizer q(img, 128);
    ASSERT_EQ(q.Method(), TQuantizer::qmNetwork) << side;
    ASSERT_EQ(q.UsedColors(), 128);
    // total adds up the error over every pixel, and its integer mean per pixel must stay under 40.
    long total = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const int i = q.Map(img.PixelAt(x, y));
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 128);
        total += Distance(q.Palette()[static_cast<std::size_t>(i)], img.PixelAt(x, y));
      }
    EXPECT_LT(total / (side * side), 40) << "mean error of the learnt palette, side " << side;
  }
}

TEST(Quantizer, MapOfNetworkFindsTheNearestNeuron) {
  TWorkBitmap img = Image24(64, 48, [](int x, int y) {
    return MakeRGB(std::uint8_t(x * 4), std::uint8_t(y * 5), std::uint8_t((x * y) & 255));
  });
  TQuantizer q(img, 256);
  ASSERT_EQ(q.Method(), TQuantizer::qmNetwork);
  for (TRGB c : {MakeRGB(0, 0, 0), MakeRGB(255, 255, 255), MakeRGB(128, 40, 200), MakeRGB(3, 250, 9)}) {
    // Finds the nearest distance by checking all 256 entries. Comparing distances rather than
    // indices lets a tie go to any equal entry.
    int best = 1 << 30;
    for (int i = 0; i < 256; ++i) best = std::min(best, Distance(q.Palette()[static_cast<std::size_t>(i)], c));
    EXPECT_EQ(Distance(q.Palette()[static_cast<std::size_t>(q.Map(c))], c), best);
  }
}

TEST(Quantizer, NonColourImagesGiveAnEmptyPalette) {
  TWorkBitmap bits;
  bits.Allocate(5, 5, pf1Bit);
  TQuantizer q(bits, 16);
  EXPECT_EQ(q.UsedColors(), 0);
  EXPECT_EQ(q.Map(MakeRGB(1, 2, 3)), 0);
  TQuantizer clamped(bits, 5000);
  EXPECT_EQ(clamped.Palette().size(), 1024u);
}

}  // namespace
}  // namespace pictaro
