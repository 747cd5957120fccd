#pragma once
// The single JPEG stream of a JPEG-compressed TIFF strip (YCbCr, 2x2
// subsampling as TIFF assumes by default), through libjpeg.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/work_bitmap.h"

namespace pictaro::tiff {

// Encodes a 24-bit image at `quality` (1 ... 100). Returns "" or the reason.
std::string EncodeJpegStrip(const TWorkBitmap& image, int quality, std::vector<std::uint8_t>& out);

}  // namespace pictaro::tiff
