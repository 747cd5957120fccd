#include "imaging/formats/pcx.h"

namespace pictaro {

std::string ReadPcx(std::span<const std::uint8_t>, TFormatParams&, const TLimits&, TDecodeTarget&) {
  return "reading Pcx files is not available yet";
}

std::string WritePcx(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing Pcx files is not available yet";
}

}  // namespace pictaro
