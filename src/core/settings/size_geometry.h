#pragma once
// Output sizes written as ImageMagick-style geometries ("1200x1200>",
// "1200x", "x800", "50%", "original"), mapped onto a preset's size keys.
#include <string>
#include <string_view>

#include "core/settings/img_settings.h"

namespace pictaro {

// Sets ImgResize, ImgWidth, ImgHeight, ImgAspect, ImgOnlySmaller,
// ImgResizeBy and ImgPercent of `s` from `geometry`:
//   WxH     fit into the box (proportions kept); WxH! stretch to it
//   Wx, xH  that edge, the other in proportion
//   N%      N percent of both edges (1..1000)
//   original (or none)  keep the size
// A trailing ">" only makes pictures smaller (ImgOnlySmaller=1; with a
// percentage, as in ImageMagick, it changes nothing); without it
// smaller pictures are enlarged, as ImageMagick's -resize does. Edges are
// 1..20000. On a bad geometry returns the reason and leaves `s` unchanged.
std::string ApplySizeGeometry(TImgSettings& s, std::string_view geometry);

}  // namespace pictaro
