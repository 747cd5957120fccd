#pragma once
// Drawing on the working image: copying another picture onto it (opaque,
// keyed by a transparent colour, or blended by an alpha plane). All drawing
// is clipped to the image; coordinates may be negative.
#include <cstdint>

#include "imaging/color.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

// The colour of a pixel of a 1-bit or 24-bit image.
TRGB CanvasPixel(const TWorkBitmap& image, int x, int y);
// Sets a pixel; on a 1-bit image the colour becomes the nearer of black and white.
void SetCanvasPixel(TWorkBitmap& image, int x, int y, TRGB c);
// The nearer of black (false) and white (true) by luminance, as a 1-bit surface draws it.
bool NearestIsWhite(TRGB c);

// Copies `source` with its top-left corner at (x, y), every pixel opaque.
void DrawBitmap(TWorkBitmap& target, const TWorkBitmap& source, int x, int y);
// Copies `source`, leaving the target unchanged where the source pixel is
// exactly `key` (red, green and blue all equal).
void DrawTransparentBitmap(TWorkBitmap& target, const TWorkBitmap& source, int x, int y, TRGB key);
// Blends `source` by its alpha plane: out = (src * a + dst * (255 - a) + 127) / 255.
void DrawBitmapBlended(TWorkBitmap& target, const TWorkBitmap& source, const TAlphaMask& alpha, int x, int y);

// Draws `source` at `opacity` percent (0..100) in 8.8 fixed point: each
// pixel's weight a = round(opacity * 256 / 100), scaled by the alpha plane's
// value / 255 when one is given; out = (src * a + dst * (256 - a) + 128) >> 8.
// Pixels equal to `key` (when given) are left out.
void DrawBitmapWithOpacity(TWorkBitmap& target, const TWorkBitmap& source, int x, int y, int opacity,
                           const TAlphaMask* alpha, const TRGB* key);
// The 8.8 weight of an opacity percentage (0..256).
int OpacityWeight(int opacity);
// Mixes one channel by an 8.8 weight.
inline std::uint8_t Mix88(int src, int dst, int weight) {
  return static_cast<std::uint8_t>((src * weight + dst * (256 - weight) + 128) >> 8);
}

}  // namespace pictaro
