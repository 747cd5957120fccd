#include "imaging/formats/bmp.h"

namespace pictaro {

std::string WriteBmp(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing BMP files is not available yet";
}

}  // namespace pictaro
