/*
 * Decides the size a picture is resampled to. ResizeTargetFor reads the preset: box modes go
 * through ResizeTarget, while a custom width, height or percentage is computed here with the other
 * edge in proportion. An empty result means the image keeps its size. ResampleFilterOf maps the
 * preset's filter choice.
 */
#include "core/batch/resize_decision.h"

#include <algorithm>

#include "imaging/resample.h"

namespace pictaro {

std::optional<TSize> ResizeTarget(int w, int h, TBox box, bool aspect, bool onlySmaller) {
  // A box width of -1 means no box, so there is nothing to resize.
  if (box.Width == -1) return std::nullopt;
  // Both edges must be strictly smaller; a 1200-wide image in a 1200-wide box is still fitted.
  if (onlySmaller && w < box.Width && h < box.Height) return std::nullopt;
  if (aspect) {
    TSize fit = FitInBox(w, h, box.Width, box.Height);
    if (fit.Width > 0 && fit.Height > 0) return fit;
    return std::nullopt;
  }
  if (box.Width > 0 && box.Height > 0) return TSize{box.Width, box.Height};
  return std::nullopt;
}

std::optional<TSize> ResizeTargetFor(const TImgSettings& s, int w, int h) {
  if (w <= 0 || h <= 0) return std::nullopt;
  // Box presets, box-mode custom sizes and an unlisted ResizeBy value all take the box path.
  if (s.ImgResize != TImgResize::Custom || s.ImgResizeBy == TImgResizeBy::Box || !IsListed(s.ImgResizeBy))
    return ResizeTarget(w, h, TargetBox(s), s.ImgAspect, s.ImgOnlySmaller);
  // Every computed edge is held between 1 and 1000000 pixels.
  auto edge = [](std::int64_t e) { return static_cast<int>(std::clamp<std::int64_t>(e, 1, 1000000)); };
  if (s.ImgResizeBy == TImgResizeBy::Percent) {
    // ImgOnlySmaller does not apply: a percentage says the size outright
    // (ImageMagick's "150%>" enlarges too).
    const int percent = std::clamp(s.ImgPercent, 1, 1000);
    return TSize{edge(ScaledEdge(w, percent / 100.0)), edge(ScaledEdge(h, percent / 100.0))};
  }
  if (s.ImgResizeBy == TImgResizeBy::Width) {
    const int width = std::clamp(s.ImgWidth, 1, 20000);
    // With ImgOnlySmaller set, an image that is already no wider than the target stays as it is.
    if (s.ImgOnlySmaller && w <= width) return std::nullopt;
    return TSize{width, edge(ScaledEdge(h, static_cast<double>(width) / w))};
  }
  const int height = std::clamp(s.ImgHeight, 1, 20000);
  if (s.ImgOnlySmaller && h <= height) return std::nullopt;
  return TSize{edge(ScaledEdge(w, static_cast<double>(height) / h)), height};
}

TResampleFilter ResampleFilterOf(const TImgSettings& s) {
  switch (s.ImgFilter) {
    case TImgFilter::Bell: return rfBell;
    case TImgFilter::Lanczos3: return rfLanczos3;
    case TImgFilter::Mitchell: return rfMitchell;
  }
  return rfBell;  // a number outside the list
}

}  // namespace pictaro
