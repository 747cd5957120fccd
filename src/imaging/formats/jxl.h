#pragma once
#include "imaging/codec.h"

namespace pictaro {

// JPEG XL through libjxl: the first frame, turned as the file's orientation
// says (so the Exif orientation in the record is set to 1), with its ICC
// profile (none for plain sRGB), Exif and XMP. Samples are reduced to 8 bits.
TCodecStatus ReadJxl(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out);

}  // namespace pictaro
