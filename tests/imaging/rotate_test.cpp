// Quarter-turn rotation of 24-bit and 1-bit images and their alpha planes.
#include <gtest/gtest.h>

#include "imaging/rotate.h"

namespace pictaro {
namespace {

// Red holds x and green holds y, so for sizes under 256 each pixel's value tells where it came
// from.
TWorkBitmap Pattern24(int w, int h) {
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7));
  return b;
}

// Sets bits most significant first within each byte, wherever (x * 7 + y * 3) % 5 < 2. The pattern
// is irregular, so a misplaced bit shows.
TWorkBitmap Pattern1(int w, int h) {
  TWorkBitmap b;
  b.Allocate(w, h, pf1Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 7 + y * 3) % 5 < 2) b.Row(y)[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
  return b;
}

TAlphaMask PatternAlpha(int w, int h) {
  TAlphaMask a;
  a.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a.Row(y)[x] = static_cast<std::uint8_t>(x * 16 + y);
  a.Full = false;
  return a;
}

// The source pixel of result pixel (x, y) after `turns` counter-clockwise
// quarter turns of a W x H source, one +90 step at a time:
// result(x, y) = source(W - 1 - y, x).
std::pair<int, int> SourceOf(int turns, int x, int y, int W, int H) {
  // Undo the steps from the last to the first.
  int cw = (turns % 2) ? H : W;  // current (result) width
  int ch = (turns % 2) ? W : H;
  for (int t = 0; t < turns; ++t) {
    const int srcW = ch, srcH = cw;  // the image before this +90 step
    // Inverts result(x, y) = source(W - 1 - y, x). With one turn and W = 13, result (0, 0) comes
    // from (12, 0).
    const int sx = srcW - 1 - y, sy = x;
    x = sx;
    y = sy;
    // The source of this step is the result of the step before it.
    cw = srcW;
    ch = srcH;
  }
  return {x, y};
}

struct TAngleCase {
  double Angle;
  int Turns;
};

class RotateQuarterTurns : public testing::TestWithParam<TAngleCase> {};

TEST_P(RotateQuarterTurns, MovesEveryPixelAndTheAlphaPlane) {
  const auto [angle, turns] = GetParam();
  for (TPixelFormat format : {pf24Bit, pf1Bit}) {
    const int W = 13, H = 5;  // odd sizes, 1-bit rows not a whole byte
    const TWorkBitmap source = format == pf24Bit ? Pattern24(W, H) : Pattern1(W, H);
    const TAlphaMask sourceAlpha = PatternAlpha(W, H);
    TWorkBitmap image = source;
    TAlphaMask alpha = sourceAlpha;
    Rotate(image, alpha, angle, false, 0, -1);
    const int outW = turns % 2 ? H : W, outH = turns % 2 ? W : H;
    ASSERT_EQ(image.Width(), outW);
    ASSERT_EQ(image.Height(), outH);
    ASSERT_EQ(image.PixelFormat(), format);
    ASSERT_EQ(alpha.Width, outW);
    ASSERT_EQ(alpha.Height, outH);
    // The alpha plane stays not full after turning.
    EXPECT_FALSE(alpha.Full);
    for (int y = 0; y < outH; ++y) {
      for (int x = 0; x < outW; ++x) {
        const auto [sx, sy] = SourceOf(turns, x, y, W, H);
        if (format == pf24Bit) {
          ASSERT_EQ(image.PixelAt(x, y), source.PixelAt(sx, sy)) << angle << " at " << x << "," << y;
        } else {
          ASSERT_EQ(image.BitAt(x, y), source.BitAt(sx, sy)) << angle << " at " << x << "," << y;
        }
        // Alpha moves by the same mapping as the pixels.
        ASSERT_EQ(alpha.Row(y)[x], sourceAlpha.Row(sy)[sx]);
      }
    }
  }
}

// An angle of -90 counts as three turns, 450 as one, 89.5 as one and 30 as none.
INSTANTIATE_TEST_SUITE_P(Angles, RotateQuarterTurns,
                         testing::Values(TAngleCase{90, 1}, TAngleCase{180, 2}, TAngleCase{270, 3},
                                         TAngleCase{-90, 3}, TAngleCase{-180, 2}, TAngleCase{-270, 1},
                                         TAngleCase{450, 1}, TAngleCase{360, 0}, TAngleCase{89.5, 1},
                                         TAngleCase{30, 0}));

TEST(Rotate, NinetyAndTwoSeventyOnAThreeByTwoImage) {
  TWorkBitmap image = Pattern24(3, 2);
  TAlphaMask none;
  Rotate(image, none, 90, false, 0, 0xFFFFFF);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 3);
  // One +90 step gives result(0, 0) = source(3 - 1 - 0, 0) = (2, 0).
  EXPECT_EQ(image.PixelAt(0, 0), MakeRGB(2, 0, 7)) << "top-left is the source's top-right";
  // An empty alpha plane stays empty.
  EXPECT_TRUE(none.Empty());

  image = Pattern24(3, 2);
  Rotate(image, none, 270, false, 0, 0xFFFFFF);
  // Three steps bring the bottom-left corner (0, 1) to the top left.
  EXPECT_EQ(image.PixelAt(0, 0), MakeRGB(0, 1, 7)) << "top-left is the source's bottom-left";
}

TEST(Rotate, ZeroChangesNothing) {
  TWorkBitmap image = Pattern24(3, 2);
  TAlphaMask alpha = PatternAlpha(3, 2);
  Rotate(image, alpha, 0, true, 1, -1);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.PixelAt(2, 1), MakeRGB(2, 1, 7));
  // 2 x 16 + 1 = 33, the value PatternAlpha put there.
  EXPECT_EQ(alpha.Row(1)[2], 2 * 16 + 1);
}

TEST(Rotate, OtherFormatsTurnAs24Bit) {
  TWorkBitmap image;
  image.Allocate(2, 1, pf8BitGray);
  image.Row(0)[1] = 200;
  TAlphaMask none;
  Rotate(image, none, 90, false, 0, -1);
  ASSERT_EQ(image.PixelFormat(), pf24Bit);
  // After one turn, result (0, 0) comes from source (1, 0), the pixel set to 200, whose gray is
  // repeated in all three channels.
  EXPECT_EQ(image.PixelAt(0, 0), MakeRGB(200, 200, 200));
}

}  // namespace
}  // namespace pictaro
