#include "imaging/rotate.h"

namespace pictaro {

void Rotate(TWorkBitmap&, TAlphaMask&, double, bool, std::uint8_t, int) {}

}  // namespace pictaro
