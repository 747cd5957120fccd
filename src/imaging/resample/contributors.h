#pragma once
// Integer weights (256 = 1.0) of one resampling pass: for every destination
// column (or row), the source pixels it is made of.
#include <cstdint>
#include <vector>

#include "imaging/resample/kernels.h"

namespace pictaro {

struct TContributorList {
  int Start = 0;  // first entry in TContributors::Index/Weight
  int Count = 0;
  int Total = 0;  // sum of the weights
};

struct TContributors {
  std::vector<TContributorList> Lists;  // one per destination pixel
  std::vector<int> Index;               // source index, clamped to the source
  std::vector<int> Weight;
};

// Weights for scaling `sourceSize` pixels to `destSize` with `kernel`: the
// first and last pixel centres of source and destination coincide; indices
// beyond the edges are mirrored into the image.
TContributors MakeContributors(int sourceSize, int destSize, const TKernel& kernel);

}  // namespace pictaro
