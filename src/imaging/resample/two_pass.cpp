#include "imaging/resample/two_pass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/resample/contributors.h"

// The first pass is most of the resampler's time: on x86-64 it is also
// compiled for AVX2 and the processor picks the build it can run. Both are
// integer code, so they give the same bytes.
#if defined(__x86_64__) && defined(__GNUC__)
#define PICTARO_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PICTARO_ROW_CLONES
#endif

namespace pictaro {
namespace {

// sum / total, truncated toward zero and clamped to 0 … 255; with a total of
// 0 the sum shifted right by 8 as an unsigned value. For the usual totals
// (2 … 4095) the division is a multiplication by a 32-bit reciprocal: exact
// for every sum below 256 x total, at least 256 for larger ones, so the
// clamp gives the same byte.
class TDivider {
 public:
  explicit TDivider(int total) : total_(total) {
    fast_ = total >= 2 && total < 4096;
    if (fast_) reciprocal_ = static_cast<std::uint32_t>(((std::uint64_t(1) << 32) + std::uint64_t(total) - 1) / std::uint64_t(total));
  }
  bool Fast() const { return fast_; }
  std::uint32_t Reciprocal() const { return reciprocal_; }
  std::uint8_t operator()(std::int32_t sum) const {
    if (fast_) return Quick(sum, reciprocal_);
    if (total_ == 0) return static_cast<std::uint8_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(sum) >> 8, 255));
    return static_cast<std::uint8_t>(std::clamp(sum / total_, 0, 255));
  }
  static std::uint8_t Quick(std::int32_t sum, std::uint32_t reciprocal) {
    const std::uint64_t q = (std::uint64_t(static_cast<std::uint32_t>(std::max(sum, 0))) * reciprocal) >> 32;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(q, 255));
  }

 private:
  int total_;
  bool fast_ = false;
  std::uint32_t reciprocal_ = 0;
};

// The first pass: every source row, split into one 16-bit plane per channel
// over the mirrored positions the weights reach, then one dot product per
// destination column and channel over a run of consecutive positions (a
// loop the compiler turns into 16-bit multiply-adds).
template <int C>
class THorizontalPass {
 public:
  THorizontalPass(int sourceWidth, int destWidth, const TKernel& kernel)
      : w_(MakeDenseWeights(sourceWidth, destWidth, kernel)),
        planes_(static_cast<std::size_t>(w_.Span) * C) {
    for (int t : w_.Total) dividers_.emplace_back(t);
    // Positions that read their own source index (all but the mirrored
    // edges) are copied without the index table.
    const int span = w_.Span;
    directBegin_ = 0;
    while (directBegin_ < span && w_.SourceIndex[static_cast<std::size_t>(directBegin_)] != w_.Lo + directBegin_) ++directBegin_;
    directEnd_ = directBegin_;
    while (directEnd_ < span && w_.SourceIndex[static_cast<std::size_t>(directEnd_)] == w_.Lo + directEnd_) ++directEnd_;
  }

  PICTARO_ROW_CLONES void Row(const std::uint8_t* src, std::uint8_t* dst) {
    const std::size_t span = static_cast<std::size_t>(w_.Span);
    for (int p = 0; p < w_.Span; ++p) {
      if (p == directBegin_) {
        Split(src + static_cast<std::ptrdiff_t>(w_.Lo + p) * C, p, directEnd_ - directBegin_);
        p = directEnd_ - 1;
        continue;
      }
      const std::uint8_t* px = src + static_cast<std::size_t>(w_.SourceIndex[static_cast<std::size_t>(p)]) * C;
      for (int ch = 0; ch < C; ++ch) planes_[ch * span + static_cast<std::size_t>(p)] = px[ch];
    }
    const std::size_t n = dividers_.size();
    for (std::size_t i = 0; i < n; ++i, dst += C) {
      const std::int16_t* weight = w_.Weight.data() + w_.Offset[i];
      const int count = w_.Count[i];
      std::int32_t acc[C];
      for (int ch = 0; ch < C; ++ch) acc[ch] = Dot(planes_.data() + ch * span + w_.First[i], weight, count);
      for (int ch = 0; ch < C; ++ch) dst[ch] = dividers_[i](acc[ch]);
    }
  }

 private:
  // De-interleaves `count` pixels into the planes from position `at` on.
  void Split(const std::uint8_t* px, int at, int count) {
    const std::size_t span = static_cast<std::size_t>(w_.Span);
    std::int16_t* const out = planes_.data() + at;
    Deinterleave(px, out, span, count);
  }

  // Plane ch gets byte ch of each pixel; the pointers never overlap, which
  // lets the compiler vectorise the loop.
  static void Deinterleave(const std::uint8_t* __restrict px, std::int16_t* __restrict out, std::size_t span, int count) {
    for (int k = 0; k < count; ++k)
      for (int ch = 0; ch < C; ++ch) out[static_cast<std::size_t>(ch) * span + static_cast<std::size_t>(k)] = px[C * k + ch];
  }

  static std::int32_t Dot(const std::int16_t* a, const std::int16_t* b, int count) {
    std::int32_t sum = 0;
    for (int k = 0; k < count; ++k) sum += std::int32_t(a[k]) * std::int32_t(b[k]);
    return sum;
  }

  TDenseWeights w_;
  int directBegin_ = 0, directEnd_ = 0;
  std::vector<std::int16_t> planes_;
  std::vector<TDivider> dividers_;
};

// One destination row of the second pass: the weighted sum of whole
// intermediate rows, then the division, both over every byte of the row.
void VerticalRow(const std::vector<std::uint8_t>& inter, std::size_t rowBytes, const TContributors& rows,
                 const TContributorList& l, std::vector<std::int32_t>& acc, std::uint8_t* dst) {
  std::fill(acc.begin(), acc.end(), 0);
  std::int32_t* a = acc.data();
  for (int k = l.Start, end = l.Start + l.Count; k < end; ++k) {
    const std::uint8_t* src = inter.data() + rowBytes * static_cast<std::size_t>(rows.Index[static_cast<std::size_t>(k)]);
    const std::int32_t w = rows.Weight[static_cast<std::size_t>(k)];
    for (std::size_t x = 0; x < rowBytes; ++x) a[x] += w * src[x];
  }
  const TDivider div(l.Total);
  if (div.Fast()) {
    const std::uint32_t r = div.Reciprocal();
    for (std::size_t x = 0; x < rowBytes; ++x) dst[x] = TDivider::Quick(a[x], r);
  } else {
    for (std::size_t x = 0; x < rowBytes; ++x) dst[x] = div(a[x]);
  }
}

}  // namespace

class TTwoPassResampler::TImpl {
 public:
  virtual ~TImpl() = default;
  virtual void SourceRow(int y, const std::uint8_t* src) = 0;
  virtual void RepeatRow(int y, int from) = 0;
  virtual void Finish(const std::function<std::uint8_t*(int)>& destRow) = 0;
};

namespace {

template <int C>
class TResampleWith final : public TTwoPassResampler::TImpl {
 public:
  TResampleWith(TPlaneSize source, TPlaneSize dest, const TKernel& kernel)
      : source_(source),
        dest_(dest),
        kernel_(kernel),
        interRow_(static_cast<std::size_t>(dest.Width) * C),
        inter_(interRow_ * static_cast<std::size_t>(source.Height)),
        pass_(source.Width, dest.Width, kernel) {}

  void SourceRow(int y, const std::uint8_t* src) override {
    pass_.Row(src, inter_.data() + interRow_ * static_cast<std::size_t>(y));
  }
  void RepeatRow(int y, int from) override {
    std::memcpy(inter_.data() + interRow_ * static_cast<std::size_t>(y),
                inter_.data() + interRow_ * static_cast<std::size_t>(from), interRow_);
  }
  void Finish(const std::function<std::uint8_t*(int)>& destRow) override {
    const TContributors rows = MakeContributors(source_.Height, dest_.Height, kernel_);
    std::vector<std::int32_t> acc(interRow_);
    for (int r = 0; r < dest_.Height; ++r)
      VerticalRow(inter_, interRow_, rows, rows.Lists[static_cast<std::size_t>(r)], acc, destRow(r));
  }

 private:
  TPlaneSize source_, dest_;
  TKernel kernel_;
  std::size_t interRow_;
  std::vector<std::uint8_t> inter_;
  THorizontalPass<C> pass_;
};

// The weights cannot place a single pixel: it is repeated.
class TRepeatPixel final : public TTwoPassResampler::TImpl {
 public:
  TRepeatPixel(int channels, TPlaneSize dest) : channels_(channels), dest_(dest), pixel_(static_cast<std::size_t>(channels)) {}
  void SourceRow(int, const std::uint8_t* src) override { std::memcpy(pixel_.data(), src, pixel_.size()); }
  void RepeatRow(int, int) override {}
  void Finish(const std::function<std::uint8_t*(int)>& destRow) override {
    for (int y = 0; y < dest_.Height; ++y) {
      std::uint8_t* dst = destRow(y);
      for (int x = 0; x < dest_.Width; ++x)
        std::memcpy(dst + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels_), pixel_.data(), pixel_.size());
    }
  }

 private:
  int channels_;
  TPlaneSize dest_;
  std::vector<std::uint8_t> pixel_;
};

}  // namespace

TTwoPassResampler::TTwoPassResampler(int channels, TPlaneSize source, TPlaneSize dest, const TKernel& kernel) {
  if (source.Width < 2 && source.Height < 2)
    impl_ = std::make_unique<TRepeatPixel>(channels, dest);
  else if (channels == 3)
    impl_ = std::make_unique<TResampleWith<3>>(source, dest, kernel);
  else
    impl_ = std::make_unique<TResampleWith<1>>(source, dest, kernel);
}

TTwoPassResampler::~TTwoPassResampler() = default;

void TTwoPassResampler::SourceRow(int y, const std::uint8_t* src) { impl_->SourceRow(y, src); }
void TTwoPassResampler::RepeatRow(int y, int from) { impl_->RepeatRow(y, from); }
void TTwoPassResampler::Finish(const std::function<std::uint8_t*(int)>& destRow) { impl_->Finish(destRow); }

void ResampleTwoPass(int channels, TPlaneSize source, TPlaneSize dest, const TKernel& kernel,
                     const std::function<const std::uint8_t*(int)>& sourceRow,
                     const std::function<std::uint8_t*(int)>& destRow) {
  TTwoPassResampler resampler(channels, source, dest, kernel);
  const int rows = source.Width < 2 && source.Height < 2 ? 1 : source.Height;
  for (int y = 0; y < rows; ++y) resampler.SourceRow(y, sourceRow(y));
  resampler.Finish(destRow);
}

}  // namespace pictaro
