#include "imaging/formats/tiff.h"

namespace pictaro {

std::string ReadTiff(std::span<const std::uint8_t>, TFormatParams&, const TLimits&, TDecodeTarget&) {
  return "reading Tiff files is not available yet";
}

std::string WriteTiff(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing Tiff files is not available yet";
}

}  // namespace pictaro
