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

}  // namespace pictaro
