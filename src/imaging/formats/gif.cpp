#include "imaging/formats/gif.h"

namespace pictaro {

std::string ReadGif(std::span<const std::uint8_t>, TFormatParams&, const TLimits&, TDecodeTarget&) {
  return "reading Gif files is not available yet";
}

std::string WriteGif(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing Gif files is not available yet";
}

}  // namespace pictaro
