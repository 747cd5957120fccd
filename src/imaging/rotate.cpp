#include "imaging/rotate.h"

#include <cmath>

#include "imaging/orient.h"
#include "imaging/pixel_convert.h"

namespace pictaro {
namespace {

// Exif orientations that perform one, two and three counter-clockwise quarter turns.
constexpr int kOrientationForTurns[4] = {1, 8, 3, 6};

// Counter-clockwise quarter turns (0 ... 3) for an angle: the angle is taken
// to thousandths of a degree within one full turn, then turned by 90 while
// more than 45 remain either way.
int QuarterTurns(double angle) {
  const double milli = std::trunc(angle * 1000.0);
  double a = std::fmod(milli, 360000.0) / 1000.0;
  int turns = 0;
  while (a > 45) {
    ++turns;
    a -= 90;
  }
  while (a < -45) {
    --turns;
    a += 90;
  }
  return ((turns % 4) + 4) % 4;
}

}  // namespace

void Rotate(TWorkBitmap& image, TAlphaMask& alpha, double angle, bool, std::uint8_t, int) {
  if (angle == 0 || !std::isfinite(angle) || image.Empty()) return;
  const int turns = QuarterTurns(angle);
  if (turns == 0) return;
  if (image.PixelFormat() != pf1Bit && image.PixelFormat() != pf24Bit) ConvertToPixelFormat24(image);
  ApplyOrientation(image, alpha, kOrientationForTurns[turns]);
}

}  // namespace pictaro
