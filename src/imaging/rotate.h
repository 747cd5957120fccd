#pragma once
// Rotation of the working image by quarter turns: exact pixel moves of 1-bit
// and 24-bit images, the alpha plane turned along.
#include <cstdint>

#include "imaging/work_bitmap.h"

namespace pictaro {

// `angle` in degrees, counter-clockwise positive: 90 turns the image
// counter-clockwise, 270 (or -90) clockwise, 180 half way. An angle that is
// not a multiple of 90 is turned by the nearest quarter turns (the part of at
// most 45 degrees left over is not drawn), so antialiasing and the
// background colour (0x00BBGGRR, -1 = the component's) play no part.
void Rotate(TWorkBitmap& image, TAlphaMask& alpha, double angle, bool antialias, std::uint8_t antialiasMode,
            int background);

}  // namespace pictaro
