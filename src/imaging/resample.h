#pragma once
// Resizing the working image with a separable two-pass integer convolution.
#include "imaging/work_bitmap.h"

namespace pictaro {

enum TResampleFilter : int {
  rfNone = 0, rfTriangle = 1, rfHermite = 2, rfBell = 3, rfBSpline = 4, rfLanczos3 = 5, rfMitchell = 6,
  rfNearest = 7, rfLinear = 8, rfFastLinear = 9, rfBilinear = 10, rfBicubic = 11,
};

// Replaces `image` (and `alpha` when not empty) by a resampled copy; the
// size rules for 0, -1 and negative arguments are those of the engine.
void Resample(TWorkBitmap& image, TAlphaMask& alpha, int newWidth, int newHeight, TResampleFilter filter);

}  // namespace pictaro
