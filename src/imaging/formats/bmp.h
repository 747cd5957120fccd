/*
 * Declares the entry points that read BMP files from memory and write them to a byte sink.
 */
#pragma once
#include "imaging/codec.h"

namespace pictaro {

TCodecStatus ReadBmp(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out);
TCodecStatus WriteBmp(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

}  // namespace pictaro
