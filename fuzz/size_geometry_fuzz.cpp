// The size geometry parser on arbitrary text: it either refuses the text and
// leaves the settings alone, or sets sizes the converter accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/batch/resize_decision.h"
#include "core/settings/size_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  pictaro::TImgSettings s;
  const pictaro::TImgSettings before = s;
  if (!pictaro::ApplySizeGeometry(s, text).empty()) {
    if (!(s == before)) __builtin_trap();
    return 0;
  }
  if (s.ImgWidth < 1 || s.ImgWidth > 20000 || s.ImgHeight < 1 || s.ImgHeight > 20000) __builtin_trap();
  if (s.ImgPercent < 1 || s.ImgPercent > 1000) __builtin_trap();
  if (auto t = pictaro::ResizeTargetFor(s, 4000, 3)) {
    if (t->Width < 1 || t->Height < 1) __builtin_trap();
  }
  return 0;
}
