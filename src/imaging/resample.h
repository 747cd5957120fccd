#pragma once
// Resizing the working image with a separable two-pass integer convolution.
#include <cstdint>
#include <string>

#include "imaging/limits.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

enum TResampleFilter : int {
  rfNone = 0, rfTriangle = 1, rfHermite = 2, rfBell = 3, rfBSpline = 4, rfLanczos3 = 5, rfMitchell = 6,
  rfNearest = 7, rfLinear = 8, rfFastLinear = 9, rfBilinear = 10, rfBicubic = 11,
};

// `edge` pixels scaled by `scale`, rounded to the nearest pixel and at least
// 1: floor(edge x scale + 0.5) in double arithmetic, the rounding of
// ImageMagick's -resize, so proportional sizes agree with it to the pixel.
std::int64_t ScaledEdge(std::int64_t edge, double scale);

// Replaces `image` (and `alpha` when not empty) by a resampled copy.
// Size rules: newWidth -1 keeps the proportions (W x newHeight / H, rounded
// by ScaledEdge), 0 keeps
// the width, a negative value means its absolute value; then newHeight
// likewise from the resolved width; results below 1 become 1; both arguments
// negative do nothing. rfNone copies the nearest pixel in the image's own
// format; the kernel filters give a 24-bit image (a 1-bit image becomes gray).
// Returns the reason when the new size is refused (over `limits`), with the
// image unchanged; empty otherwise.
std::string Resample(TWorkBitmap& image, TAlphaMask& alpha, int newWidth, int newHeight, TResampleFilter filter,
                     const TLimits& limits = TLimits{});

// The filter of a name ("none", "triangle", "hermite", "bell", "bspline",
// "lanczos3", "mitchell", "nearest", "linear", "fastlinear", "bilinear",
// "bicubic"; letter case ignored); false for an unknown name.
bool ResampleFilterFromName(const std::string& name, TResampleFilter* filter);

}  // namespace pictaro
