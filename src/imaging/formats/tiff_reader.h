#pragma once
// Reads one image (directory `TiffImageIndex`) of a TIFF file into a 1-bit
// or 24-bit working image, with an alpha plane where the file has one.
#include <cstdint>
#include <span>
#include <string>

#include "imaging/codec.h"

namespace pictaro::tiff {

TCodecStatus ReadTiffImage(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                           TDecodeTarget& out);

}  // namespace pictaro::tiff
