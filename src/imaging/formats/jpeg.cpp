#include "imaging/formats/jpeg.h"

namespace pictaro {

std::string ReadJpeg(std::span<const std::uint8_t>, TFormatParams&, const TLimits&, TDecodeTarget&) {
  return "reading Jpeg files is not available yet";
}

std::string WriteJpeg(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing Jpeg files is not available yet";
}

}  // namespace pictaro
