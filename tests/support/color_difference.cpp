/*
 * Converts 8-bit sRGB into CIE L*a*b* and measures CIEDE2000 distances, so that pictures are
 * compared by perceived colour rather than channel by channel. MaxDeltaE2000 walks two TPixels in
 * step, passes each pixel pair through SrgbToLab and keeps the worst DeltaE2000; alpha plays no
 * part.
 */
#include "support/color_difference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictaro::test {
namespace {

// Undoes the sRGB transfer curve, with a linear segment up to 0.04045 and a 2.4 power above it, so
// 0 maps to 0.0 and 255 to 1.0.
double Linear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The Lab companding function is a cube root above (6/29)^3 and a straight line below it, and the
// two meet there without a jump.
double LabF(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

TLab SrgbToLab(int r, int g, int b) {
  const double R = Linear(r), G = Linear(g), B = Linear(b);
  const double X = 0.4124564 * R + 0.3575761 * G + 0.1804375 * B;
  const double Y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
  const double Z = 0.0193339 * R + 0.1191920 * G + 0.9503041 * B;
  // X and Z are divided by the D65 white's X and Z. Y is not divided because white's Y is 1, so
  // (255,255,255) gives L near 100 and a, b near 0.
  const double fx = LabF(X / 0.95047), fy = LabF(Y), fz = LabF(Z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double DeltaE2000(const TLab& x, const TLab& y) {
  const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
  const double cMean7 = std::pow((c1 + c2) / 2, 7);
  // g stretches a* for pairs with little chroma: with mean chroma 0 it is 0.5, and it falls toward
  // 0 as the mean grows well past 25.
  const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1p = std::hypot(a1, x.b), c2p = std::hypot(a2, y.b);
  auto hue = [](double b, double a) {
    // An achromatic colour gets hue 0 instead of atan2's arbitrary angle for (0,0).
    if (a == 0 && b == 0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
  const double dL = y.L - x.L, dC = c2p - c1p;
  double dh = 0;
  // When either chroma is zero, dh stays 0 and so does dH. Otherwise dh wraps into -180..180, so
  // hues 350 and 10 give -340+360 = 20.
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2));
  const double lMean = (x.L + y.L) / 2, cMeanP = (c1p + c2p) / 2;
  double hMean = h1 + h2;
  // The mean hue takes the short way round the circle: 350 and 10 sum to 360 and differ by 340,
  // and 360 is not below 360, so the mean is (360-360)/2 = 0 rather than 180. If a chroma is zero,
  // the plain sum is kept.
  if (c1p * c2p != 0) {
    if (std::abs(h1 - h2) <= 180) hMean /= 2;
    else hMean = hMean < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) + 0.24 * std::cos(Radians(2 * hMean)) +
                   0.32 * std::cos(Radians(3 * hMean + 6)) - 0.20 * std::cos(Radians(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double cMeanP7 = std::pow(cMeanP, 7);
  const double rc = 2 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
  const double sc = 1 + 0.045 * cMeanP, sh = 1 + 0.015 * cMeanP * t;
  const double rt = -std::sin(Radians(2 * dTheta)) * rc;
  // rt is negative around hue 275, where dTheta peaks, and couples the chroma and hue differences
  // there.
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

double MaxDeltaE2000(const TPixels& x, const TPixels& y) {
  // Mismatched sizes return 1e9, so any tolerance comparison fails.
  if (x.Width != y.Width || x.Height != y.Height || x.Data.size() != y.Data.size()) return 1e9;
  double worst = 0;
  for (std::size_t i = 0; i < x.Data.size(); ++i) {
    const TRgba& p = x.Data[i];
    const TRgba& q = y.Data[i];
    worst = std::max(worst, DeltaE2000(SrgbToLab(p.r, p.g, p.b), SrgbToLab(q.r, q.g, q.b)));
  }
  return worst;
}

}  // namespace pictaro::test
