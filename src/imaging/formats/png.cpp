#include "imaging/formats/png.h"

namespace pictaro {

std::string ReadPng(std::span<const std::uint8_t>, TFormatParams&, const TLimits&, TDecodeTarget&) {
  return "reading Png files is not available yet";
}

std::string WritePng(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing Png files is not available yet";
}

}  // namespace pictaro
