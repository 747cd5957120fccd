/*
 * Builds the integer weight tables for one resampling pass in two layouts: sparse lists that
 * two_pass.cpp reads in its vertical pass, and dense zero-padded runs that it reads in its
 * horizontal pass. Both come from ForEachWeight, so they hold the same non-zero weights in the
 * same order and differ only in how they are stored and indexed.
 */
#include "imaging/resample/contributors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pictaro {
namespace {

// The left edge reflects about pixel 0, the right edge repeats the last pixel.
int Mirror(int j, int size) {
  // Left of the image, -2 reads pixel 2. With size 10, j = 10 reads 9 and j = 11 reads 8.
  if (j < 0) return -j;
  if (j < size) return j;
  return 2 * size - 1 - j;
}

// Mirror alone can leave the image when j < -size or j >= 2 x size, so the result is clamped as
// well.
int SourceIndexOf(int j, int size) { return std::clamp(Mirror(j, size), 0, size - 1); }

// The weights are scaled so that 256 stands for 1.0.
int Weight(double v) { return static_cast<int>(std::nearbyint(v)); }  // halves to even

// Calls fn(i, j, weight) for every non-zero weight of every destination
// pixel i, j the unmirrored source position, in increasing j.
template <typename F>
void ForEachWeight(int sourceSize, int destSize, const TKernel& kernel, F fn) {
  // This aligns the first and last pixel centres. For example, 5 source pixels to 3 give a scale
  // of 0.5, and destination pixel 2 sits at source 4. The plain ratio is used when either side is
  // 1, because size - 1 would be 0 there.
  const double scale = (sourceSize == 1 || destSize == 1) ? double(destSize) / sourceSize
                                                          : double(destSize - 1) / (sourceSize - 1);
  // When shrinking, the kernel is widened by 1/scale so each output covers the source pixels it
  // spans. For example, the triangle at scale 0.5 reaches 2 pixels either way.
  const double width = scale >= 1 ? kernel.Support : kernel.Support / scale;
  for (int i = 0; i < destSize; ++i) {
    const double centre = i / scale;
    const int first = static_cast<int>(std::floor(centre - width));
    const int last = static_cast<int>(std::ceil(centre + width));
    for (int j = first; j <= last; ++j) {
      // When shrinking, the kernel is evaluated at distance x scale and the weight is scaled too,
      // so the weights still sum to about 256. For example, the triangle at scale 0.5 with centre
      // 4 and j = 3 gives 0.5 x 256 x 0.5 = 64.
      const int weight = scale >= 1 ? Weight(kernel.Fn(centre - j) * 256)
                                    : Weight(kernel.Fn((centre - j) * scale) * 256 * scale);
      if (weight != 0) fn(i, j, weight);
    }
  }
}

}  // namespace

TContributors MakeContributors(int sourceSize, int destSize, const TKernel& kernel) {
  TContributors out;
  out.Lists.resize(static_cast<std::size_t>(destSize));
  ForEachWeight(sourceSize, destSize, kernel, [&](int i, int j, int weight) {
    TContributorList& list = out.Lists[static_cast<std::size_t>(i)];
    // The entries of one pixel are contiguous because every j of pixel i is visited before pixel i
    // + 1. A pixel with no non-zero weight keeps Count 0 and Total 0.
    if (list.Count == 0) list.Start = static_cast<int>(out.Index.size());
    out.Index.push_back(SourceIndexOf(j, sourceSize));
    out.Weight.push_back(weight);
    list.Total += weight;
    ++list.Count;
  });
  return out;
}

TDenseWeights MakeDenseWeights(int sourceSize, int destSize, const TKernel& kernel) {
  constexpr int step = TDenseWeights::kDenseStep;
  struct TRun {
    int First = 0, Last = -1, Total = 0;
    std::vector<std::pair<int, int>> Weights;  // position, weight
    // The run length is rounded up to kDenseStep. First 3 and Last 7 give 8; First 3 and Last 11
    // give 16.
    int Count() const { return Weights.empty() ? 0 : (Last - First + step) / step * step; }
  };
  std::vector<TRun> runs(static_cast<std::size_t>(destSize));
  ForEachWeight(sourceSize, destSize, kernel, [&](int i, int j, int weight) {
    TRun& r = runs[static_cast<std::size_t>(i)];
    if (r.Weights.empty()) r.First = j;
    r.Last = j;
    r.Total += weight;
    r.Weights.emplace_back(j, weight);
  });
  int lo = 0, hi = 0;
  bool any = false;
  for (const TRun& r : runs) {
    if (r.Weights.empty()) continue;
    // The end of the padded run sets hi, so the padding positions also get entries in SourceIndex.
    lo = any ? std::min(lo, r.First) : r.First;
    hi = any ? std::max(hi, r.First + r.Count()) : r.First + r.Count();
    any = true;
  }
  TDenseWeights out;
  out.Lo = lo;
  out.Span = hi - lo;
  for (const TRun& r : runs) {
    const int offset = static_cast<int>(out.Weight.size());
    // An empty run gets First 0 and Count 0, so it adds nothing to Weight.
    out.First.push_back(r.Weights.empty() ? 0 : r.First - lo);
    out.Count.push_back(r.Count());
    out.Offset.push_back(offset);
    out.Total.push_back(r.Total);
    // The run is zero-filled first, so positions between non-zero weights and the padding stay 0.
    out.Weight.resize(out.Weight.size() + static_cast<std::size_t>(r.Count()), 0);
    for (const auto& [j, w] : r.Weights)
      out.Weight[static_cast<std::size_t>(offset + j - r.First)] = static_cast<std::int16_t>(w);
  }
  for (int j = lo; j < hi; ++j) out.SourceIndex.push_back(SourceIndexOf(j, sourceSize));
  return out;
}

}  // namespace pictaro
