#include "imaging/formats/bmp.h"

namespace pictaro {

std::string ReadBmp(std::span<const std::uint8_t>, TFormatParams&, const TLimits&, TDecodeTarget&) {
  return "reading Bmp files is not available yet";
}

std::string WriteBmp(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing Bmp files is not available yet";
}

}  // namespace pictaro
