#include "imaging/resample.h"

namespace pictaro {

void Resample(TWorkBitmap&, TAlphaMask&, int, int, TResampleFilter) {}

}  // namespace pictaro
