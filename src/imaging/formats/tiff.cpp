/*
 * Public TIFF entry points: reading and writing each hand their arguments, unchanged, to the
 * reader and writer in the tiff namespace and return their status.
 */
#include "imaging/formats/tiff.h"

#include "imaging/formats/tiff_reader.h"
#include "imaging/formats/tiff_writer.h"

namespace pictaro {

TCodecStatus ReadTiff(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out) {
  return tiff::ReadTiffImage(file, params, limits, out);
}

TCodecStatus WriteTiff(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  return tiff::WriteTiffImage(image, alpha, params, sink);
}

}  // namespace pictaro
