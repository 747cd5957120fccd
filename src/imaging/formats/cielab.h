#pragma once
// CIE L*a*b* to sRGB, for TIFF images stored as CIELab.
#include <cstdint>

#include "imaging/color.h"

namespace pictaro {

// L* scaled to 0 ... 255, a* and b* as signed bytes; D65 white point.
TRGB CieLabToRgb(std::uint8_t l, std::int8_t a, std::int8_t b);

}  // namespace pictaro
