#include "core/batch/fit_in_box.h"

#include <algorithm>
#include <cstdint>

#include "imaging/resample.h"

namespace pictaro {

TSize FitInBox(int w, int h, int boxW, int boxH) {
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) return {};
  // Width binds when W / w <= H / h (compared exactly in integers); the
  // other edge then comes out at most the box's.
  if (static_cast<long long>(boxW) * h <= static_cast<long long>(boxH) * w)
    return TSize{boxW, static_cast<int>(std::min<std::int64_t>(ScaledEdge(h, static_cast<double>(boxW) / w), boxH))};
  return TSize{static_cast<int>(std::min<std::int64_t>(ScaledEdge(w, static_cast<double>(boxH) / h), boxW)), boxH};
}

}  // namespace pictaro
