#pragma once
// CIEDE2000 colour differences between sRGB pictures, for comparing colour
// conversions with a peer's.
#include "support/engine_corpus.h"

namespace pictaro::test {

struct TLab {
  double L = 0, a = 0, b = 0;
};

// 8-bit sRGB to CIE L*a*b* (D65 white).
TLab SrgbToLab(int r, int g, int b);
// The CIEDE2000 difference (kL = kC = kH = 1).
double DeltaE2000(const TLab& x, const TLab& y);
// The largest CIEDE2000 difference over all pixels; a large number when the
// sizes differ.
double MaxDeltaE2000(const TPixels& x, const TPixels& y);

}  // namespace pictaro::test
