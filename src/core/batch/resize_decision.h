#pragma once
#include <optional>

#include "core/batch/fit_in_box.h"
#include "core/settings/img_settings.h"
#include "imaging/resample.h"

namespace pictaro {

// The size to resample a w x h image to for a box, or none when it stays:
// with `aspect` it is fitted proportionally, else stretched to the box;
// `onlySmaller` leaves images smaller than the box in both directions alone.
std::optional<TSize> ResizeTarget(int w, int h, TBox box, bool aspect, bool onlySmaller);

// The resampler's filter for ImgFilter; Bell for a value outside the list.
TResampleFilter ResampleFilterOf(const TImgSettings& s);

}  // namespace pictaro
