#pragma once
// The resolution stored in an Exif APP1 block (IFD0 XResolution,
// YResolution and ResolutionUnit), in dots per inch.
#include <cstdint>
#include <optional>
#include <span>

namespace pictaro {

struct TExifResolution {
  int DpiX = 0;
  int DpiY = 0;
};

// `app1` is the marker's data, starting with "Exif\0\0". Empty when the block
// is not Exif or holds no usable resolution (both values needed, non-zero
// denominators). Centimetre values are converted (x 2.54, truncated).
std::optional<TExifResolution> ReadExifResolution(std::span<const std::uint8_t> app1);

}  // namespace pictaro
