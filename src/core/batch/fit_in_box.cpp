#include "core/batch/fit_in_box.h"

#include <cmath>
#include <limits>

namespace pictaro {
namespace {

int TruncToInt(long double v) {
  // Guards the conversion: a value beyond int cannot be a pixel count.
  if (!(v > std::numeric_limits<int>::min() && v < std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(v);  // truncates toward zero
}

}  // namespace

TSize FitInBox(int w, int h, int boxW, int boxH) {
  // The percentages are computed in extended precision and stored as doubles;
  // the stored double (for example just below 21 1/3) decides the truncation.
  double pw = w != 0 ? static_cast<double>(static_cast<long double>(boxW) / w * 100.0L) : 0.0;
  double ph = h != 0 ? static_cast<double>(static_cast<long double>(boxH) / h * 100.0L) : 0.0;
  double p = pw > ph ? ph : pw;
  long double lp = p;
  return TSize{TruncToInt(static_cast<long double>(w) / 100.0L * lp), TruncToInt(static_cast<long double>(h) / 100.0L * lp)};
}

}  // namespace pictaro
