#include "imaging/formats/tiff_writer.h"

namespace pictaro::tiff {

std::string WriteTiffImage(const TWorkBitmap&, const TAlphaMask*, TFormatParams&, TByteSink&) {
  return "writing TIFF files is not available yet";
}

}  // namespace pictaro::tiff
