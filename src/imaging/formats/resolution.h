#pragma once
// Resolution fields of BMP and PCX headers. A resolution of 0 (or less)
// counts as absent and gives the screen's; others are kept within 1 ... 65535.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/format_params.h"

namespace pictaro {

inline int ClampDpi(std::int64_t dpi) {
  if (dpi <= 0) return kScreenDpi;
  return static_cast<int>(std::clamp<std::int64_t>(dpi, 1, 65535));
}

// nearest(pixels per metre / 100 x 2.54)
inline int DpiFromPixelsPerMetre(std::int64_t ppm) {
  if (ppm <= 0) return kScreenDpi;
  return ClampDpi(std::max<std::int64_t>(1, std::llround(static_cast<double>(ppm) * 0.0254)));
}

// nearest(dpi / 2.54 x 100)
inline std::int32_t PixelsPerMetreFromDpi(int dpi) {
  return static_cast<std::int32_t>(std::llround(static_cast<double>(ClampDpi(dpi)) / 0.0254));
}

}  // namespace pictaro
