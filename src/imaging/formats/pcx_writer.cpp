#include "imaging/formats/pcx.h"

namespace pictaro {

std::string WritePcx(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing PCX files is not available yet";
}

}  // namespace pictaro
