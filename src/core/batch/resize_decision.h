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

// The size a preset resamples a w x h image to, or none when it stays: the
// box of ImgResize, or with a custom size and ImgResizeBy one edge (the other
// in proportion) or a percentage. ImgOnlySmaller leaves an image alone that
// a box or an edge would not make smaller (ImageMagick's "-resize 1200x>");
// a percentage applies as it is.
std::optional<TSize> ResizeTargetFor(const TImgSettings& s, int w, int h);

// The resampler's filter for ImgFilter; Bell for a value outside the list.
TResampleFilter ResampleFilterOf(const TImgSettings& s);

}  // namespace pictaro
