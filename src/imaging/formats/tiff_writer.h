#pragma once
// Writes the working image as a single-image TIFF file: Intel byte order,
// the whole image in one strip, compression and photometric interpretation
// chosen from the parameter record (which the writer may update).
#include <string>

#include "imaging/codec.h"

namespace pictaro::tiff {

TCodecStatus WriteTiffImage(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink);

}  // namespace pictaro::tiff
