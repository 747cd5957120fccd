#include "core/batch/resize_decision.h"

namespace pictaro {

std::optional<TSize> ResizeTarget(int w, int h, TBox box, bool aspect, bool onlySmaller) {
  if (box.Width == -1) return std::nullopt;
  if (onlySmaller && w < box.Width && h < box.Height) return std::nullopt;
  if (aspect) {
    TSize fit = FitInBox(w, h, box.Width, box.Height);
    if (fit.Width > 0 && fit.Height > 0) return fit;
    return std::nullopt;
  }
  if (box.Width > 0 && box.Height > 0) return TSize{box.Width, box.Height};
  return std::nullopt;
}

TResampleFilter ResampleFilterOf(const TImgSettings& s) {
  switch (s.ImgFilter) {
    case flLanczos3: return rfLanczos3;
    case flMitchell: return rfMitchell;
    default: return rfBell;
  }
}

}  // namespace pictaro
