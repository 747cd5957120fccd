/*
 * Turns one L*a*b* sample into an 8-bit sRGB colour. Lab goes to XYZ through the inverse CIE f
 * function, XYZ to linear RGB by a fixed matrix, then each channel is sRGB gamma-encoded and
 * rounded.
 */
#include "imaging/formats/cielab.h"

#include <algorithm>
#include <cmath>

namespace pictaro {
namespace {

double InverseF(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

std::uint8_t Encode(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return std::uint8_t(std::lround(v * 255));
}

}  // namespace

TRGB CieLabToRgb(std::uint8_t l, std::int8_t a, std::int8_t b) {
  // An L byte of 255 gives L* = 100 and fy = 1, so y = 1.
  double fy = (l * 100.0 / 255.0 + 16) / 116;
  double x = 0.95047 * InverseF(fy + a / 500.0);
  double y = InverseF(fy);
  double z = 1.08883 * InverseF(fy - b / 200.0);
  double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
  double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
  double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
  return MakeRGB(Encode(r), Encode(g), Encode(bl));
}

}  // namespace pictaro
