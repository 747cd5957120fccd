#include "imaging/resample/two_pass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/resample/contributors.h"

namespace pictaro {
namespace {

// sum / total, truncated toward zero and clamped to 0 … 255; with a total of
// 0 the sum shifted right by 8 as an unsigned value. For the usual positive
// totals the division is a multiplication by a 40-bit reciprocal, exact for
// every sum below 256 x total (larger sums clamp to 255 anyway).
class TDivider {
 public:
  explicit TDivider(int total) : total_(total) {
    fast_ = total > 0 && total < (1 << 15);
    if (fast_) reciprocal_ = ((std::uint64_t(1) << 40) + std::uint64_t(total) - 1) / std::uint64_t(total);
  }
  std::uint8_t operator()(std::int32_t sum) const {
    if (fast_) {
      if (sum <= 0) return 0;
      if (sum >= 256 * total_) return 255;
      return static_cast<std::uint8_t>((std::uint64_t(sum) * reciprocal_) >> 40);
    }
    if (total_ == 0) return static_cast<std::uint8_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(sum) >> 8, 255));
    return static_cast<std::uint8_t>(std::clamp(sum / total_, 0, 255));
  }

 private:
  int total_;
  bool fast_ = false;
  std::uint64_t reciprocal_ = 0;
};

std::vector<TDivider> DividersOf(const TContributors& c) {
  std::vector<TDivider> out;
  out.reserve(c.Lists.size());
  for (const auto& l : c.Lists) out.emplace_back(l.Total);
  return out;
}

template <int C>
void HorizontalRow(const std::uint8_t* src, std::uint8_t* dst, const TContributors& c,
                   const std::vector<TDivider>& div) {
  const int* index = c.Index.data();
  const int* weight = c.Weight.data();
  const std::size_t n = c.Lists.size();
  for (std::size_t i = 0; i < n; ++i, dst += C) {
    const TContributorList& l = c.Lists[i];
    std::int32_t acc[C] = {};
    for (int k = l.Start, end = l.Start + l.Count; k < end; ++k) {
      const std::uint8_t* p = src + static_cast<std::size_t>(index[k]) * C;
      const int w = weight[k];
      for (int ch = 0; ch < C; ++ch) acc[ch] += w * p[ch];
    }
    for (int ch = 0; ch < C; ++ch) dst[ch] = div[i](acc[ch]);
  }
}

template <int C>
void ResampleWith(TPlaneSize source, TPlaneSize dest, const TKernel& kernel,
                  const std::function<const std::uint8_t*(int)>& sourceRow,
                  const std::function<std::uint8_t*(int)>& destRow) {
  const std::size_t interRow = static_cast<std::size_t>(dest.Width) * C;
  std::vector<std::uint8_t> inter(interRow * static_cast<std::size_t>(source.Height));
  {
    const TContributors columns = MakeContributors(source.Width, dest.Width, kernel);
    const std::vector<TDivider> div = DividersOf(columns);
    for (int y = 0; y < source.Height; ++y)
      HorizontalRow<C>(sourceRow(y), inter.data() + interRow * static_cast<std::size_t>(y), columns, div);
  }
  const TContributors rows = MakeContributors(source.Height, dest.Height, kernel);
  std::vector<std::int32_t> acc(interRow);
  for (int r = 0; r < dest.Height; ++r) {
    const TContributorList& l = rows.Lists[static_cast<std::size_t>(r)];
    std::fill(acc.begin(), acc.end(), 0);
    for (int k = l.Start, end = l.Start + l.Count; k < end; ++k) {
      const std::uint8_t* src = inter.data() + interRow * static_cast<std::size_t>(rows.Index[static_cast<std::size_t>(k)]);
      const std::int32_t w = rows.Weight[static_cast<std::size_t>(k)];
      std::int32_t* a = acc.data();
      for (std::size_t x = 0; x < interRow; ++x) a[x] += w * src[x];
    }
    const TDivider div(l.Total);
    std::uint8_t* dst = destRow(r);
    for (std::size_t x = 0; x < interRow; ++x) dst[x] = div(acc[x]);
  }
}

}  // namespace

void ResampleTwoPass(int channels, TPlaneSize source, TPlaneSize dest, const TKernel& kernel,
                     const std::function<const std::uint8_t*(int)>& sourceRow,
                     const std::function<std::uint8_t*(int)>& destRow) {
  if (source.Width < 2 && source.Height < 2) {
    // The weights cannot place a single pixel: it is repeated.
    const std::uint8_t* pixel = sourceRow(0);
    for (int y = 0; y < dest.Height; ++y) {
      std::uint8_t* dst = destRow(y);
      for (int x = 0; x < dest.Width; ++x) std::memcpy(dst + static_cast<std::size_t>(x) * channels, pixel, channels);
    }
    return;
  }
  if (channels == 3)
    ResampleWith<3>(source, dest, kernel, sourceRow, destRow);
  else
    ResampleWith<1>(source, dest, kernel, sourceRow, destRow);
}

}  // namespace pictaro
