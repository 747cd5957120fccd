/*
 * Declares reading a PCX file into a decode target and writing a bitmap as PCX.
 */
#pragma once
#include "imaging/codec.h"

namespace pictaro {

TCodecStatus ReadPcx(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out);
TCodecStatus WritePcx(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

}  // namespace pictaro
