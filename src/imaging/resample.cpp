/*
 * Scales a working bitmap and its alpha plane to a requested size, either whole through Resample
 * or row by row through TResampleSink while a decoder delivers rows. Resample resolves and checks
 * the size. It then copies nearest pixels in the image's own format, or runs a kernel through
 * ResampleTwoPass on 24-bit data, and resamples the alpha plane beside it. TResampleSink needs
 * Begin, then Row for each source row, then Finish. Begin declines for rfNone, bad sizes, sizes
 * over the limits and any plan that would not shrink the picture.
 */
#include "imaging/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "imaging/pixel_convert.h"
#include "imaging/resample/kernels.h"
#include "imaging/resample/two_pass.h"

namespace pictaro {
namespace {

struct TSize {
  std::int64_t Width, Height;
};

// -1 takes the edge from the other edge's scale, 0 keeps the source edge, and any other value is
// used by its magnitude; both results are at least 1. For example, 4000x3000 with width -1 and
// height 600 gives a width of round(4000 · 0.2) = 800.
TSize ResolveSize(int w, int h, int newWidth, int newHeight) {
  std::int64_t rw = newWidth == -1 ? ScaledEdge(w, double(newHeight) / h) : newWidth == 0 ? w : std::llabs(newWidth);
  std::int64_t rh = newHeight == -1 ? ScaledEdge(h, double(rw) / w) : newHeight == 0 ? h : std::llabs(newHeight);
  return {rw < 1 ? 1 : rw, rh < 1 ? 1 : rh};
}

// Destination column i takes source column trunc(i x sw / dw), rows likewise;
// pixels are copied in the image's own format.
TWorkBitmap NearestCopy(const TWorkBitmap& src, int dw, int dh) {
  TWorkBitmap dst;
  dst.Allocate(dw, dh, src.PixelFormat());
  // The palette goes along so copied palette indices keep their colours.
  dst.Palette = src.Palette;
  std::vector<int> column(static_cast<std::size_t>(dw));
  // Source width 10 to destination width 4 takes columns 0, 2, 5 and 7.
  for (int i = 0; i < dw; ++i) column[static_cast<std::size_t>(i)] = static_cast<int>(double(i) * src.Width() / dw);
  const std::size_t bytes = src.PixelFormat() == pf24Bit ? 3 : src.PixelFormat() == pf16BitGray ? 2 : 1;
  for (int r = 0; r < dh; ++r) {
    const std::uint8_t* s = src.Row(static_cast<int>(double(r) * src.Height() / dh));
    std::uint8_t* d = dst.Row(r);
    if (src.PixelFormat() == pf1Bit) {
      for (int i = 0; i < dw; ++i) {
        const int x = column[static_cast<std::size_t>(i)];
        // Only set bits are written; a clear source bit leaves the destination bit as allocated.
        if ((s[x >> 3] >> (7 - (x & 7))) & 1) d[i >> 3] |= std::uint8_t(0x80 >> (i & 7));
      }
    } else {
      for (int i = 0; i < dw; ++i)
        std::memcpy(d + bytes * static_cast<std::size_t>(i), s + bytes * static_cast<std::size_t>(column[static_cast<std::size_t>(i)]), bytes);
    }
  }
  return dst;
}

TWorkBitmap KernelResample24(const TWorkBitmap& src, int dw, int dh, const TKernel& kernel) {
  TWorkBitmap dst;
  dst.Allocate(dw, dh, pf24Bit);
  ResampleTwoPass(3, {src.Width(), src.Height()}, {dw, dh}, kernel, [&](int y) { return src.Row(y); },
                  [&](int y) { return dst.Row(y); });
  return dst;
}

// A 1-bit image is resampled as a gray plane (set bits 255) and becomes 24-bit gray.
TWorkBitmap KernelResample1Bit(const TWorkBitmap& src, int dw, int dh, const TKernel& kernel) {
  // One row buffer is refilled on each source-row call, with each bit becoming 0 or 255.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(src.Width()));
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
  ResampleTwoPass(
      1, {src.Width(), src.Height()}, {dw, dh}, kernel,
      [&](int y) {
        const std::uint8_t* bits = src.Row(y);
        for (int x = 0; x < src.Width(); ++x)
          row[static_cast<std::size_t>(x)] = (bits[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        return row.data();
      },
      [&](int y) { return gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dw); });
  TWorkBitmap dst;
  dst.Allocate(dw, dh, pf24Bit);
  for (int y = 0; y < dh; ++y) {
    const std::uint8_t* g = gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dw);
    std::uint8_t* d = dst.Row(y);
    for (int x = 0; x < dw; ++x, d += 3) d[0] = d[1] = d[2] = g[x];
  }
  return dst;
}

TAlphaMask ResampleAlpha(const TAlphaMask& src, int dw, int dh, TResampleFilter filter) {
  TAlphaMask dst;
  dst.Allocate(dw, dh);
  // With rfNone the alpha plane is still filtered, using the fast linear kernel.
  const TKernel kernel = KernelFor(filter == rfNone ? rfFastLinear : filter);
  ResampleTwoPass(1, {src.Width, src.Height}, {dw, dh}, kernel, [&](int y) { return src.Row(y); },
                  [&](int y) { return dst.Row(y); });
  dst.Full = true;
  for (std::uint8_t v : dst.Data)
    if (v != 255) {
      dst.Full = false;
      break;
    }
  return dst;
}

}  // namespace

std::int64_t ScaledEdge(std::int64_t edge, double scale) {
  // Rounds half up: edge 5 at scale 0.5 gives 3. Results below 1, and NaN, give 1; very large ones
  // are capped at 2^62.
  const double v = std::floor(static_cast<double>(edge) * scale + 0.5);
  if (!(v >= 1)) return 1;  // NaN included
  constexpr double kLargest = double(std::int64_t(1) << 62);
  return v < kLargest ? static_cast<std::int64_t>(v) : std::int64_t(1) << 62;
}

std::string Resample(TWorkBitmap& image, TAlphaMask& alpha, int newWidth, int newHeight, TResampleFilter filter,
                     const TLimits& limits) {
  if (image.Empty() || image.Width() < 1 || image.Height() < 1) return {};
  // Nothing is asked for: the image stays as it is, and the empty text means success.
  if (newWidth < 0 && newHeight < 0) return {};
  const TSize size = ResolveSize(image.Width(), image.Height(), newWidth, newHeight);
  // On a failed check the detail text is returned, and image and alpha are left unchanged.
  if (TCodecStatus st = CheckImageSize(size.Width, size.Height, limits); st.Failed()) return st.Detail;
  const int dw = static_cast<int>(size.Width), dh = static_cast<int>(size.Height);

  TWorkBitmap result;
  if (filter == rfNone) {
    result = NearestCopy(image, dw, dh);
  } else {
    const TKernel kernel = KernelFor(filter);
    if (image.PixelFormat() == pf1Bit) {
      result = KernelResample1Bit(image, dw, dh, kernel);
    } else {
      // Palette and gray images are converted in place first, since the kernel pass reads three
      // bytes per pixel.
      if (image.PixelFormat() != pf24Bit) ConvertToPixelFormat24(image);
      result = KernelResample24(image, dw, dh, kernel);
    }
  }
  if (!alpha.Empty()) {
    // The match uses the source size, which is why image is only replaced after this block.
    if (alpha.Width == image.Width() && alpha.Height == image.Height())
      alpha = ResampleAlpha(alpha, dw, dh, filter);
    else
      alpha = TAlphaMask{};  // a plane of another size belongs to no picture
  }
  image = std::move(result);
  return {};
}

TResampleSink::TResampleSink(TResampleFilter filter, TPlanFn plan, const TLimits& limits)
    : filter_(filter), planFn_(std::move(plan)), limits_(limits) {}

TResampleSink::~TResampleSink() = default;

bool TResampleSink::Begin(const TFormatParams& params, int width, int height, bool alpha) {
  // Every field is reset first, so a sink reused for another picture keeps nothing from the last
  // one, even when this call declines.
  image_.reset();
  alpha_.reset();
  opaqueRow_ = -1;
  taken_ = false;
  // The nearest-pixel copy keeps the image's own format: it is left to Resample.
  if (filter_ == rfNone || width < 1 || height < 1) return false;
  std::optional<TStreamPlan> plan = planFn_(params, width, height);
  if (!plan || (plan->Width < 0 && plan->Height < 0)) return false;
  const TSize size = ResolveSize(width, height, plan->Width, plan->Height);
  if (CheckImageSize(size.Width, size.Height, limits_).Failed()) return false;
  // Only a picture that gets smaller saves memory by streaming.
  if (size.Width > width || size.Height > height || (size.Width == width && size.Height == height)) return false;
  // Reached only when the picture shrinks: 4000x3000 to 800x600 or to 4000x1500 streams, while a
  // larger edge or an unchanged size has already declined.
  plan_ = *plan;
  plan_.Width = static_cast<int>(size.Width);
  plan_.Height = static_cast<int>(size.Height);
  width_ = width;
  height_ = height;
  const TKernel kernel = KernelFor(filter_);
  image_ = std::make_unique<TTwoPassResampler>(3, TPlaneSize{width, height}, TPlaneSize{plan_.Width, plan_.Height}, kernel);
  if (alpha)
    alpha_ = std::make_unique<TTwoPassResampler>(1, TPlaneSize{width, height}, TPlaneSize{plan_.Width, plan_.Height}, kernel);
  // Sized for one mirrored colour row; mirrored alpha rows reuse it and need only width bytes.
  mirrored_.assign(plan_.MirrorX ? static_cast<std::size_t>(width) * 3 : 0, 0);
  taken_ = true;
  return true;
}

void TResampleSink::Row(int y, const std::uint8_t* bgr, const std::uint8_t* alpha) {
  if (!image_ || y < 0 || y >= height_) return;
  // With MirrorY, source row y is handed on as row height - 1 - y, flipping the picture
  // vertically.
  const int to = plan_.MirrorY ? height_ - 1 - y : y;
  const std::size_t w = static_cast<std::size_t>(width_);
  if (plan_.MirrorX) {
    for (std::size_t x = 0; x < w; ++x) std::memcpy(mirrored_.data() + 3 * (w - 1 - x), bgr + 3 * x, 3);
    bgr = mirrored_.data();
  }
  image_->SourceRow(to, bgr);
  if (!alpha_) return;
  // When the sink keeps alpha but a row brings none, the row counts as opaque: the first such row
  // feeds 255s and is remembered in opaqueRow_, and later ones repeat it.
  if (alpha) {
    if (plan_.MirrorX) {
      for (std::size_t x = 0; x < w; ++x) mirrored_[w - 1 - x] = alpha[x];
      alpha = mirrored_.data();
    }
    alpha_->SourceRow(to, alpha);
  } else if (opaqueRow_ >= 0) {
    alpha_->RepeatRow(to, opaqueRow_);
  } else {
    mirrored_.assign(std::max(mirrored_.size(), w), 255);
    std::fill(mirrored_.begin(), mirrored_.begin() + static_cast<std::ptrdiff_t>(w), 255);
    alpha_->SourceRow(to, mirrored_.data());
    opaqueRow_ = to;
  }
}

void TResampleSink::Finish(TWorkBitmap& image, TAlphaMask& alpha) {
  // Acts only after a Begin that returned true; the resamplers are released below, so later Row
  // and Finish calls do nothing.
  if (!image_) return;
  image.Allocate(plan_.Width, plan_.Height, pf24Bit);
  image_->Finish([&](int y) { return image.Row(y); });
  image_.reset();
  // Cleared even when the sink kept no alpha, so the caller's old plane never stays beside the new
  // image.
  alpha = TAlphaMask{};
  if (alpha_) {
    alpha.Allocate(plan_.Width, plan_.Height);
    alpha_->Finish([&](int y) { return alpha.Row(y); });
    alpha_.reset();
    alpha.Full = std::all_of(alpha.Data.begin(), alpha.Data.end(), [](std::uint8_t v) { return v == 255; });
  }
}

bool ResampleFilterFromName(const std::string& name, TResampleFilter* filter) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "none", "triangle", "hermite", "bell", "bspline", "lanczos3", "mitchell", "nearest", "linear",
      "fastlinear", "bilinear", "bicubic"};
  const std::string lower = AsciiLower(name);
  // The match ignores case, and a name's position in kNames becomes the enumerator value, so the
  // list follows TResampleFilter's order. An unknown name leaves *filter unchanged and returns
  // false.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == lower) {
      *filter = static_cast<TResampleFilter>(i);
      return true;
    }
  return false;
}

}  // namespace pictaro
