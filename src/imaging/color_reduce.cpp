#include "imaging/color_reduce.h"

namespace pictaro {

void ConvertTo24Bit(TWorkBitmap&) {}
void ConvertTo(TWorkBitmap&, int, bool) {}
void ConvertToBWOrdered(TWorkBitmap&) {}
void ConvertToBWThreshold(TWorkBitmap&, int) {}

}  // namespace pictaro
