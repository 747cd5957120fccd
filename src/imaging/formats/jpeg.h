/*
 * Declares JPEG reading from a file's bytes into a decode target, and writing a bitmap to a sink.
 */
#pragma once
#include "imaging/codec.h"

namespace pictaro {

TCodecStatus ReadJpeg(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out);
TCodecStatus WriteJpeg(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

}  // namespace pictaro
