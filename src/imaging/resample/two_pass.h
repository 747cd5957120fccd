#pragma once
// The separable two-pass kernel resampler on planes of 1 or 3 bytes per
// pixel: first every source row is scaled to the new width (into an
// intermediate of new width x old height), then every column to the new
// height. All arithmetic is integer with weights in 1/256.
#include <cstdint>
#include <functional>

#include "imaging/resample/kernels.h"

namespace pictaro {

struct TPlaneSize {
  int Width;
  int Height;
};

// `sourceRow(y)` gives source row y (channels bytes per pixel, source width
// pixels); `destRow(y)` the destination row to fill (channels bytes per
// pixel, destination width pixels). Sizes are at least 1; when the source is
// a single pixel every destination pixel takes its value.
void ResampleTwoPass(int channels, TPlaneSize source, TPlaneSize dest, const TKernel& kernel,
                     const std::function<const std::uint8_t*(int)>& sourceRow,
                     const std::function<std::uint8_t*(int)>& destRow);

}  // namespace pictaro
