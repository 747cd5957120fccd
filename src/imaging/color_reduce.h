#pragma once
// Colour-depth reduction of the working image.
#include "imaging/work_bitmap.h"

namespace pictaro {

void ConvertTo24Bit(TWorkBitmap& image);
void ConvertTo(TWorkBitmap& image, int colors, bool dither);
void ConvertToBWOrdered(TWorkBitmap& image);
void ConvertToBWThreshold(TWorkBitmap& image, int threshold);

}  // namespace pictaro
