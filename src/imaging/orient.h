#pragma once
// Turning a picture upright by its camera orientation (the Exif values 1-8:
// mirrors and quarter turns), for 1-bit and 24-bit images and the alpha plane.
#include "imaging/work_bitmap.h"

namespace pictaro {

// Applies orientation 2..8 so the picture shows as the camera saw it; 1 and
// other values change nothing.
void ApplyOrientation(TWorkBitmap& image, TAlphaMask& alpha, int orientation);

class TImageComponent;

// After loading a picture: turns it upright by the orientation of the Exif
// block of its metadata record and writes orientation 1 into that block, so
// no viewer turns the result a second time. True when the picture changed.
bool ApplyExifOrientation(TImageComponent& component);

}  // namespace pictaro
