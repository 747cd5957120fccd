#pragma once
#include "imaging/codec.h"

namespace pictaro {

std::string ReadJpeg(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out);
std::string WriteJpeg(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

}  // namespace pictaro
