#pragma once
// Rotation of the working image (quarter turns exactly; other angles by shears).
#include <cstdint>

#include "imaging/work_bitmap.h"

namespace pictaro {

// `angle` in degrees, counter-clockwise positive; `background` a colour
// value 0x00BBGGRR or -1 for the component's background.
void Rotate(TWorkBitmap& image, TAlphaMask& alpha, double angle, bool antialias, std::uint8_t antialiasMode,
            int background);

}  // namespace pictaro
