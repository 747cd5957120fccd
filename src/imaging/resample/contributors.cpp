#include "imaging/resample/contributors.h"

#include <algorithm>
#include <cmath>

namespace pictaro {
namespace {

// The left edge reflects about pixel 0, the right edge repeats the last pixel.
int Mirror(int j, int size) {
  if (j < 0) return -j;
  if (j < size) return j;
  return 2 * size - 1 - j;
}

int Weight(double v) { return static_cast<int>(std::nearbyint(v)); }  // halves to even

}  // namespace

TContributors MakeContributors(int sourceSize, int destSize, const TKernel& kernel) {
  TContributors out;
  out.Lists.resize(static_cast<std::size_t>(destSize));
  const double scale = (sourceSize == 1 || destSize == 1) ? double(destSize) / sourceSize
                                                          : double(destSize - 1) / (sourceSize - 1);
  const double width = scale >= 1 ? kernel.Support : kernel.Support / scale;
  out.Index.reserve(static_cast<std::size_t>(destSize) * static_cast<std::size_t>(2 * width + 3));
  out.Weight.reserve(out.Index.capacity());
  for (int i = 0; i < destSize; ++i) {
    TContributorList& list = out.Lists[static_cast<std::size_t>(i)];
    list.Start = static_cast<int>(out.Index.size());
    const double centre = i / scale;
    const int first = static_cast<int>(std::floor(centre - width));
    const int last = static_cast<int>(std::ceil(centre + width));
    for (int j = first; j <= last; ++j) {
      const int weight = scale >= 1 ? Weight(kernel.Fn(centre - j) * 256)
                                    : Weight(kernel.Fn((centre - j) * scale) * 256 * scale);
      if (weight == 0) continue;
      out.Index.push_back(std::clamp(Mirror(j, sourceSize), 0, sourceSize - 1));
      out.Weight.push_back(weight);
      list.Total += weight;
    }
    list.Count = static_cast<int>(out.Index.size()) - list.Start;
  }
  return out;
}

}  // namespace pictaro
