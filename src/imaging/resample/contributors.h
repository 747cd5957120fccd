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

// The same weights in dense form for one pass over whole rows: each list
// covers a run of consecutive (unmirrored) source positions, zero weights
// included, padded with zeros to a multiple of kDenseStep. Position j of the
// run stands for the source index Mirror(j), clamped to the source.
struct TDenseWeights {
  static constexpr int kDenseStep = 8;
  int Lo = 0;      // first unmirrored position any list uses
  int Span = 0;    // positions Lo … Lo + Span - 1 (a multiple of kDenseStep)
  std::vector<int> First;   // per destination pixel: its first position - Lo
  std::vector<int> Count;   // per destination pixel: weights (multiple of kDenseStep)
  std::vector<int> Offset;  // per destination pixel: start in Weight
  std::vector<int> Total;   // per destination pixel: sum of the weights
  std::vector<std::int16_t> Weight;
  std::vector<int> SourceIndex;  // per position - Lo: the source index it reads
};

TDenseWeights MakeDenseWeights(int sourceSize, int destSize, const TKernel& kernel);

// Weights for scaling `sourceSize` pixels to `destSize` with `kernel`: the
// first and last pixel centres of source and destination coincide; indices
// beyond the edges are mirrored into the image.
TContributors MakeContributors(int sourceSize, int destSize, const TKernel& kernel);

}  // namespace pictaro
