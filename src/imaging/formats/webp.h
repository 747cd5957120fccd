#pragma once
#include "imaging/codec.h"

namespace pictaro {

// WebP through libwebp: the first frame of a still or animated file; written
// lossy at WebpQuality, lossless at 100, with alpha when the image has it.
TCodecStatus ReadWebp(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out);
TCodecStatus WriteWebp(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

}  // namespace pictaro
