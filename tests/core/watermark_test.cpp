/*
 * Checks watermark placement and the drawing helpers it rests on. WatermarkOrigin picks the
 * top-left point of a mark from a position and the two sizes, and the canvas functions copy, key
 * out or blend one bitmap onto another with clipping. TTextRenderer sizes and draws the text mark,
 * and DrawImageWatermark reports a missing picture through the observer. Filled builds the plain
 * 24-bit bitmaps these tests draw on.
 */
#include "core/batch/watermark.h"

#include <gtest/gtest.h>

#include "imaging/canvas.h"
#include "imaging/image_component.h"
#include "imaging/text_renderer.h"
#include "support/recording_observer.h"

namespace pictaro {
namespace {

TWorkBitmap Filled(int w, int h, TRGB c) {
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
  return b;
}

// Right and bottom positions subtract the mark from the picture: 640 - 50 = 590 and 480 - 13 =
// 467. An oversized mark is not clamped, so TopRight of a 641-wide mark gives -1 and a centred 8x8
// mark on 5x5 gives -2. Positions outside the enumeration fall back to (0,0).
TEST(WatermarkOrigin, Positions) {
  using P = TWatermarkPosition;
  struct Case {
    P pos;
    int W, H, w, h, x, y;
  } cases[] = {
      {P::BottomRight, 640, 480, 50, 13, 590, 467},
      {P::TopCenter, 640, 480, 50, 13, 295, 0},
      {P::Center, 640, 480, 50, 13, 295, 234},
      {P::TopCenter, 640, 480, 641, 13, 0, 0},
      {P::TopRight, 640, 480, 641, 13, -1, 0},
      {P::TopCenter, 641, 480, 50, 13, 295, 0},
      {P::TopLeft, 640, 480, 50, 13, 0, 0},
      {P::BottomLeft, 640, 480, 50, 13, 0, 467},
      {P::BottomCenter, 640, 480, 50, 13, 295, 467},
      {static_cast<P>(7), 640, 480, 50, 13, 0, 0},
      {static_cast<P>(-1), 640, 480, 50, 13, 0, 0},
      {P::Center, 5, 5, 8, 8, -2, -2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WatermarkOrigin(c.pos, c.W, c.H, c.w, c.h), (TPoint{c.x, c.y})) << static_cast<int>(c.pos);
}

TEST(Canvas, TransparentCopyLeavesKeyPixelsAndClips) {
  TWorkBitmap target = Filled(4, 3, MakeRGB(10, 20, 30));
  TWorkBitmap logo = Filled(3, 2, MakeRGB(255, 255, 255));
  logo.SetPixel(0, 0, MakeRGB(200, 0, 0));
  logo.SetPixel(2, 1, MakeRGB(0, 0, 200));
  // At (2,2) in a 4x3 target, only logo row 0 and columns 0..1 land. Pixel (2,2) takes the red
  // logo pixel, and (3,2) keeps its colour because that logo pixel is the white key.
  DrawTransparentBitmap(target, logo, 2, 2, MakeRGB(255, 255, 255));  // only row 0 of the logo fits
  EXPECT_EQ(target.PixelAt(2, 2), MakeRGB(200, 0, 0));
  EXPECT_EQ(target.PixelAt(3, 2), MakeRGB(10, 20, 30));  // white key: unchanged
  DrawTransparentBitmap(target, logo, -2, -1, MakeRGB(255, 255, 255));
  // With a negative origin the logo is cut at the left and top, so target (0,0) takes logo pixel
  // (2,1).
  EXPECT_EQ(target.PixelAt(0, 0), MakeRGB(0, 0, 200));  // logo pixel (2,1)
  DrawBitmap(target, logo, 1, 0);
  // DrawBitmap copies every pixel, white too: at offset (1,0), target (2,1) gets logo (1,1) and
  // target (3,1) gets logo (2,1).
  EXPECT_EQ(target.PixelAt(2, 1), MakeRGB(255, 255, 255));  // opaque copy includes white
  EXPECT_EQ(target.PixelAt(3, 1), MakeRGB(0, 0, 200));
  DrawBitmap(target, logo, 100, 100);                         // entirely outside: nothing, no crash
}

TEST(Canvas, AlphaBlendAndOneBitTargets) {
  TWorkBitmap target = Filled(2, 1, MakeRGB(0, 0, 0));
  TWorkBitmap src = Filled(2, 1, MakeRGB(255, 255, 255));
  TAlphaMask alpha;
  alpha.Allocate(2, 1);
  alpha.Data = {128, 0};
  alpha.Full = false;
  DrawBitmapBlended(target, src, alpha, 0, 0);
  // White at alpha 128 over black gives 255 * 128 / 255 = 128 per channel, and alpha 0 leaves the
  // target as it was.
  EXPECT_EQ(target.PixelAt(0, 0), MakeRGB(128, 128, 128));
  EXPECT_EQ(target.PixelAt(1, 0), MakeRGB(0, 0, 0));
  TWorkBitmap bw;
  bw.Allocate(9, 1, pf1Bit);
  DrawBitmap(bw, Filled(9, 1, MakeRGB(250, 250, 250)), 0, 0);
  // Nine pixels cross a byte boundary of the 1-bit target, and near-white 250 sets each bit.
  for (int x = 0; x < 9; ++x) EXPECT_TRUE(bw.BitAt(x, 0)) << x;
}

TEST(TextWatermark, SizeInPixelsAndPlacementAtTheCorner) {
  TTextRenderer text;
  TFontSpec font;  // Tahoma 10 pt at 96 dpi: a 13-pixel em
  // Points become pixels at 96/72 per point: 10 pt gives 13.33, kept as 13, and 12 pt gives
  // exactly 16.
  EXPECT_EQ(TTextRenderer::PixelSize(10, 96), 13);
  EXPECT_EQ(TTextRenderer::PixelSize(12, 96), 16);
  // The remaining checks need a scalable font file, so without one the test is skipped rather than
  // failed.
  if (text.ResolvedFile(font).empty()) GTEST_SKIP() << "no scalable font installed";
  TTextExtent e = text.Measure(font, "Kestrelle");
  EXPECT_GE(e.Height, 13);
  EXPECT_LE(e.Height, 18);
  EXPECT_GT(e.Width, 30);
  EXPECT_EQ(text.Measure(font, "").Width, 0);
  TFontSpec bigger = font;
  bigger.SizePoints = 20;
  EXPECT_GT(text.Measure(bigger, "Kestrelle").Width, e.Width * 3 / 2);

  TImageComponent work;
  work.Bitmap() = Filled(200, 100, MakeRGB(255, 255, 255));
  TImgSettings s;
  s.WatermarkText = "Kestrelle";
  s.TextPosition = TWatermarkPosition::BottomRight;
  s.TextFontColor = 0x0000FF;  // red in 0x00BBGGRR
  // 0x0000FF is red because colours are stored as 0x00BBGGRR.
  DrawTextWatermark(work, s, text);
  // Every changed pixel lies in the text's box at the bottom-right corner and is reddish.
  int changed = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      TRGB p = work.Bitmap().PixelAt(x, y);
      if (p == MakeRGB(255, 255, 255)) continue;
      ++changed;
      EXPECT_GE(x, 200 - e.Width);
      EXPECT_GE(y, 100 - e.Height);
      // On a white page, the text colour and its blended edges all keep red at 255, and none of
      // them falls outside the measured box at the bottom-right corner.
      EXPECT_EQ(p.r, 255);
    }
  EXPECT_GT(changed, 20);
}

TEST(TextWatermark, TahomaResolvesToAnInstalledFace) {
  TTextRenderer text;
  TFontSpec font;
  std::string file = text.ResolvedFile(font);
  if (file.empty()) GTEST_SKIP() << "no scalable font installed";
  EXPECT_NE(file.find(".ttf"), std::string::npos) << file;
  font.Bold = true;
  font.Italic = true;
  font.Underline = true;
  TWorkBitmap b = Filled(120, 40, MakeRGB(255, 255, 255));
  // Drawing starts left of the bitmap and the text runs past its right edge, so the call must clip
  // both sides.
  text.Draw(b, font, -5, 30, "clipped at the edges");  // partly outside: clipped, no crash
}

TEST(ImageWatermark, MissingPictureLogsTwoLines) {
  TImageComponent work, picture;
  work.Bitmap() = Filled(10, 10, MakeRGB(1, 2, 3));
  TImgSettings s;
  s.WatermarkImage = "/no/such/logo.gif";
  test::RecordingObserver log;
  // A missing file makes the call return false and log the label and the path as two separate
  // lines.
  EXPECT_FALSE(DrawImageWatermark(work, picture, s, log));
  EXPECT_EQ(log.Log, (std::vector<std::string>{"Watermark Image NOT FOUND:", "/no/such/logo.gif"}));
}

}  // namespace
}  // namespace pictaro
