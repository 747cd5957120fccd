#include "imaging/formats/gif.h"

namespace pictaro {

std::string WriteGif(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing GIF files is not available yet";
}

}  // namespace pictaro
