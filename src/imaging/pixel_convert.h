#pragma once
#include "imaging/work_bitmap.h"

namespace pictaro {

// Converts any pixel format to 24-bit in place (1-bit: 1 white, 0 black;
// palette through Palette; gray replicated; 16-bit gray by its high byte).
void ConvertToPixelFormat24(TWorkBitmap& image);

// `image` in 24-bit: the image itself when it is 24-bit already, else a
// converted copy made in `copy`. For readers of an image they must not change.
const TWorkBitmap& As24Bit(const TWorkBitmap& image, TWorkBitmap& copy);

}  // namespace pictaro
