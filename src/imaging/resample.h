#pragma once
// Resizing the working image with a separable two-pass integer convolution.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/codec.h"
#include "imaging/limits.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

enum TResampleFilter : int {
  rfNone = 0, rfTriangle = 1, rfHermite = 2, rfBell = 3, rfBSpline = 4, rfLanczos3 = 5, rfMitchell = 6,
  rfNearest = 7, rfLinear = 8, rfFastLinear = 9, rfBilinear = 10, rfBicubic = 11,
};

// `edge` pixels scaled by `scale`, rounded to the nearest pixel and at least
// 1: floor(edge x scale + 0.5) in double arithmetic, the rounding of
// ImageMagick's -resize, so proportional sizes agree with it to the pixel.
std::int64_t ScaledEdge(std::int64_t edge, double scale);

// Replaces `image` (and `alpha` when not empty) by a resampled copy.
// Size rules: newWidth -1 keeps the proportions (W x newHeight / H, rounded
// by ScaledEdge), 0 keeps
// the width, a negative value means its absolute value; then newHeight
// likewise from the resolved width; results below 1 become 1; both arguments
// negative do nothing. rfNone copies the nearest pixel in the image's own
// format; the kernel filters give a 24-bit image (a 1-bit image becomes gray).
// Returns the reason when the new size is refused (over `limits`), with the
// image unchanged; empty otherwise.
std::string Resample(TWorkBitmap& image, TAlphaMask& alpha, int newWidth, int newHeight, TResampleFilter filter,
                     const TLimits& limits = TLimits{});

class TTwoPassResampler;

// How a picture streamed into a TResampleSink is to be made: the new size
// (as Resample resolves it) and the mirrors to apply first, left to right
// and top to bottom, as an orientation of 2, 3 or 4 does.
struct TStreamPlan {
  int Width = -1;
  int Height = -1;
  bool MirrorX = false;
  bool MirrorY = false;
};

// Resamples a picture while it is decoded: each row goes through the first
// pass as it arrives, so only the intermediate (new width x old height)
// stays in memory. The result is the same bytes as decoding the whole
// picture, mirroring it as planned, then Resample. `plan` sees the header
// and the decoded size; it returns nothing to have the picture decoded
// whole (sizes Resample would refuse, and pictures that do not get smaller,
// are decoded whole too).
class TResampleSink final : public TRowSink {
 public:
  using TPlanFn = std::function<std::optional<TStreamPlan>(const TFormatParams& params, int width, int height)>;
  TResampleSink(TResampleFilter filter, TPlanFn plan, const TLimits& limits = TLimits{});
  ~TResampleSink() override;

  bool Begin(const TFormatParams& params, int width, int height, bool alpha) override;
  void Row(int y, const std::uint8_t* bgr, const std::uint8_t* alpha) override;
  void Finish(TWorkBitmap& image, TAlphaMask& alpha) override;

  // Whether the sink took the last picture offered, and how.
  bool Taken() const { return taken_; }
  const TStreamPlan& Plan() const { return plan_; }

 private:
  TResampleFilter filter_;
  TPlanFn planFn_;
  TLimits limits_;
  TStreamPlan plan_;
  bool taken_ = false;
  int width_ = 0, height_ = 0;
  std::unique_ptr<TTwoPassResampler> image_, alpha_;
  std::vector<std::uint8_t> mirrored_;
  int opaqueRow_ = -1;  // the intermediate row made from an opaque alpha row
};

// The filter of a name ("none", "triangle", "hermite", "bell", "bspline",
// "lanczos3", "mitchell", "nearest", "linear", "fastlinear", "bilinear",
// "bicubic"; letter case ignored); false for an unknown name.
bool ResampleFilterFromName(const std::string& name, TResampleFilter* filter);

}  // namespace pictaro
