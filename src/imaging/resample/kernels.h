#pragma once
// The reconstruction kernels of the resampler: a function of a real argument
// and the radius outside which it is 0.
#include "imaging/resample.h"

namespace pictaro {

struct TKernel {
  double (*Fn)(double x);
  double Support;
};

// The kernel of a filter code 1 … 11; rfNone (and unknown codes) take the
// triangle.
TKernel KernelFor(TResampleFilter filter);

}  // namespace pictaro
