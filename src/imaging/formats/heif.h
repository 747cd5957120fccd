#pragma once
#include "imaging/codec.h"

namespace pictaro {

// HEIC/HEIF and AVIF through libheif: the primary image of the file, turned
// and cropped as the file's own transformations say (so the Exif orientation
// in the record is set to 1), with its ICC profile, Exif and XMP. Pictures
// with more than 8 bits per sample are reduced to 8.
TCodecStatus ReadHeif(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out);

// AVIF (AV1 in HEIF) at AvifQuality, lossless at 100, with alpha when the
// image has it, and the ICC profile, Exif and XMP of the metadata record.
TCodecStatus WriteAvif(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

// HEIC (HEVC in HEIF) the same way, for pictures kept in their own format.
TCodecStatus WriteHeic(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

// Whether this build's libheif can write AV1 (an encoder plugin is present).
bool CanWriteAvif();

}  // namespace pictaro
