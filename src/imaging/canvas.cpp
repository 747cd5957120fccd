/*
 * Draws one TWorkBitmap onto another at (x, y): a plain copy, a copy that skips a key colour, a
 * per-pixel alpha blend, and a blend at an overall opacity with an optional mask and key. Each
 * draw first clips the source to the target and then visits the pixels of the overlap, reading
 * through CanvasPixel and writing through SetCanvasPixel. For 1-bit targets, SetCanvasPixel turns
 * each colour into black or white. Only 1-bit and 24-bit bitmaps are drawn; with any other format
 * the slow paths draw nothing.
 */
#include "imaging/canvas.h"

#include <algorithm>

namespace pictaro {
namespace {

// The part of `source` placed at (x, y) that lies inside `target`.
struct TClip {
  int SrcX, SrcY, DstX, DstY, Width, Height;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Uses 64-bit sums so that x plus the width cannot overflow. Example: target 100 wide, source 30
// wide at x = -10 gives SrcX 10, DstX 0, Width 20. A source entirely off the target gets a width
// of zero or less, which counts as Empty.
TClip Clip(const TWorkBitmap& target, const TWorkBitmap& source, int x, int y) {
  std::int64_t x0 = std::max<std::int64_t>(0, x), y0 = std::max<std::int64_t>(0, y);
  std::int64_t x1 = std::min<std::int64_t>(target.Width(), std::int64_t(x) + source.Width());
  std::int64_t y1 = std::min<std::int64_t>(target.Height(), std::int64_t(y) + source.Height());
  return TClip{static_cast<int>(x0 - x), static_cast<int>(y0 - y), static_cast<int>(x0), static_cast<int>(y0),
               static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

bool Drawable(const TWorkBitmap& target, const TWorkBitmap& source) {
  auto ok = [](const TWorkBitmap& b) { return b.PixelFormat() == pf1Bit || b.PixelFormat() == pf24Bit; };
  return ok(target) && ok(source);
}

// Calls f(dstX, dstY, srcColour) for every pixel of the clipped area.
template <typename F>
void ForEachSourcePixel(const TWorkBitmap& target, const TWorkBitmap& source, int x, int y, F f) {
  if (!Drawable(target, source)) return;
  TClip c = Clip(target, source, x, y);
  if (c.Empty()) return;
  for (int row = 0; row < c.Height; ++row)
    for (int col = 0; col < c.Width; ++col)
      f(c.DstX + col, c.DstY + row, c.SrcX + col, c.SrcY + row, CanvasPixel(source, c.SrcX + col, c.SrcY + row));
}

}  // namespace

// A set bit reads as white (255, 255, 255) and a clear bit as black.
TRGB CanvasPixel(const TWorkBitmap& image, int x, int y) {
  if (image.PixelFormat() == pf1Bit) {
    std::uint8_t v = image.BitAt(x, y) ? 255 : 0;
    return TRGB{v, v, v};
  }
  return image.PixelAt(x, y);
}

// The weights add up to 100, so the test means a weighted brightness of at least 128. Pure green
// (255 * 71 = 18105) becomes white, and pure red (5355) becomes black.
bool NearestIsWhite(TRGB c) { return int(c.r) * 21 + int(c.g) * 71 + int(c.b) * 8 >= 12800; }

void SetCanvasPixel(TWorkBitmap& image, int x, int y, TRGB c) {
  if (image.PixelFormat() == pf1Bit) {
    // Bits run from the high bit down: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
    std::uint8_t& byte = image.Row(y)[x >> 3];
    std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    byte = NearestIsWhite(c) ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
  } else {
    image.SetPixel(x, y, c);
  }
}

void DrawBitmap(TWorkBitmap& target, const TWorkBitmap& source, int x, int y) {
  // When both bitmaps are 24-bit, whole rows are copied at 3 bytes per pixel; mixed formats go
  // pixel by pixel with conversion.
  if (target.PixelFormat() == pf24Bit && source.PixelFormat() == pf24Bit) {
    TClip c = Clip(target, source, x, y);
    if (c.Empty()) return;
    for (int row = 0; row < c.Height; ++row)
      std::copy_n(source.Row(c.SrcY + row) + 3 * std::size_t(c.SrcX), 3 * std::size_t(c.Width),
                  target.Row(c.DstY + row) + 3 * std::size_t(c.DstX));
    return;
  }
  ForEachSourcePixel(target, source, x, y, [&](int dx, int dy, int, int, TRGB s) { SetCanvasPixel(target, dx, dy, s); });
}

void DrawTransparentBitmap(TWorkBitmap& target, const TWorkBitmap& source, int x, int y, TRGB key) {
  ForEachSourcePixel(target, source, x, y, [&](int dx, int dy, int, int, TRGB s) {
    if (!(s == key)) SetCanvasPixel(target, dx, dy, s);
  });
}

void DrawBitmapBlended(TWorkBitmap& target, const TWorkBitmap& source, const TAlphaMask& alpha, int x, int y) {
  // A mask whose size differs from the source's is ignored, and the source is drawn opaque.
  if (alpha.Width != source.Width() || alpha.Height != source.Height()) {
    DrawBitmap(target, source, x, y);
    return;
  }
  ForEachSourcePixel(target, source, x, y, [&](int dx, int dy, int sx, int sy, TRGB s) {
    int a = alpha.Row(sy)[sx];
    if (a == 0) return;
    TRGB d = CanvasPixel(target, dx, dy);
    // This is rounded linear blending. For example, a = 128, src 255, dst 0 gives (32640 + 127) /
    // 255 = 128.
    auto mix = [a](int src, int dst) { return static_cast<std::uint8_t>((src * a + dst * (255 - a) + 127) / 255); };
    SetCanvasPixel(target, dx, dy, TRGB{mix(s.b, d.b), mix(s.g, d.g), mix(s.r, d.r)});
  });
}

// Clamps the opacity to 0..100 and scales it to 0..256: 50 gives (12800 + 50) / 100 = 128, and 100
// gives 256.
int OpacityWeight(int opacity) {
  opacity = opacity < 0 ? 0 : (opacity > 100 ? 100 : opacity);
  return (opacity * 256 + 50) / 100;
}

void DrawBitmapWithOpacity(TWorkBitmap& target, const TWorkBitmap& source, int x, int y, int opacity,
                           const TAlphaMask* alpha, const TRGB* key) {
  // A mask of the wrong size is dropped, so the uniform opacity applies alone.
  if (alpha && (alpha->Width != source.Width() || alpha->Height != source.Height())) alpha = nullptr;
  const int weight = OpacityWeight(opacity);
  ForEachSourcePixel(target, source, x, y, [&](int dx, int dy, int sx, int sy, TRGB s) {
    if (key && s == *key) return;
    // The mask value scales the opacity weight: mask 255 at full opacity gives (65280 + 127) / 255
    // = 256, and mask 0 skips the pixel.
    int a = alpha ? (alpha->Row(sy)[sx] * weight + 127) / 255 : weight;
    if (a == 0) return;
    TRGB d = CanvasPixel(target, dx, dy);
    SetCanvasPixel(target, dx, dy, TRGB{Mix88(s.b, d.b, a), Mix88(s.g, d.g, a), Mix88(s.r, d.r, a)});
  });
}

}  // namespace pictaro
