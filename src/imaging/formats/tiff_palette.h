#pragma once
// The colours of a TIFF colour map.
#include <cstdint>
#include <vector>

#include "imaging/color.h"

namespace pictaro::tiff {

// `map` holds all reds, then all greens, then all blues as 16-bit values;
// each colour keeps the high byte of its values. Some writers store 8-bit
// values in the 16-bit fields: when no value is above 255 the low bytes are
// the colours.
std::vector<TRGB> PaletteColors(const std::vector<std::uint16_t>& map);

}  // namespace pictaro::tiff
