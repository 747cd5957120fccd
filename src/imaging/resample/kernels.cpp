/*
 * Defines the reconstruction kernels as functions of the distance in source pixels, each 0 at and
 * beyond its support, and maps a filter code to a kernel and that support radius. ForEachWeight
 * uses the radius to size its window.
 */
#include "imaging/resample/kernels.h"

#include <cmath>
#include <numbers>

namespace pictaro {
namespace {

// The weight falls off linearly; for example, x = 0.25 gives 0.75.
double Triangle(double x) {
  const double a = std::fabs(x);
  return a < 1 ? 1 - a : 0;
}

double Hermite(double x) {
  const double a = std::fabs(x);
  // This is 1 at 0 and 0 at 1 with flat ends; a = 0.5 gives 0.5.
  return a < 1 ? 2 * a * a * a - 3 * a * a + 1 : 0;
}

double Bell(double x) {
  const double a = std::fabs(x);
  // Both pieces give 0.5 at a = 0.5, so the curve is continuous.
  if (a < 0.5) return 0.75 - a * a;
  if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
  return 0;
}

double BSpline(double x) {
  const double a = std::fabs(x);
  // This gives 2/3 at 0, and both pieces meet at 1/6 when a = 1.
  if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3.0;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}

double Sinc(double t) {
  // The guard avoids 0/0 at the centre.
  if (t == 0) return 1;
  const double p = std::numbers::pi * t;
  return std::sin(p) / p;
}

// The result is negative between 1 and 2, so weights, and therefore sums, can go below zero.
double Lanczos3(double x) { return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0; }

double Mitchell(double x) {
  const double a = std::fabs(x);
  // This gives 8/9 at 0, and both pieces meet at 1/18 when a = 1.
  if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6;
  if (a < 2) return (-(7.0 / 3.0) * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6;
  return 0;
}

// The interval is half-open, so x = 0.5 counts and x = -0.5 does not.
double Nearest(double x) { return x > -0.5 && x <= 0.5 ? 1 : 0; }

// Keys' cubic convolution (a = -0.5), for the bicubic code.
double Cubic(double x) {
  const double a = std::fabs(x);
  // This is 1 at 0 and 0 at 1 and 2, so sample points are reproduced exactly.
  if (a < 1) return (1.5 * a - 2.5) * a * a + 1;
  if (a < 2) return ((-0.5 * a + 2.5) * a - 4) * a + 2;
  return 0;
}

}  // namespace

TKernel KernelFor(TResampleFilter filter) {
  switch (filter) {
    case rfHermite: return {Hermite, 1.0};
    case rfBell: return {Bell, 1.5};
    case rfBSpline: return {BSpline, 2.0};
    case rfLanczos3: return {Lanczos3, 3.0};
    case rfMitchell: return {Mitchell, 2.0};
    case rfNearest: return {Nearest, 1.0};
    case rfBicubic: return {Cubic, 2.0};
    case rfTriangle:
    case rfLinear:
    case rfFastLinear:
    case rfBilinear:
    case rfNone: break;
  }
  return {Triangle, 1.0};
}

}  // namespace pictaro
