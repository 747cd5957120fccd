#pragma once
// The separable two-pass kernel resampler on planes of 1 or 3 bytes per
// pixel: first every source row is scaled to the new width (into an
// intermediate of new width x old height), then every column to the new
// height. All arithmetic is integer with weights in 1/256.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/resample/kernels.h"

namespace pictaro {

struct TPlaneSize {
  int Width;
  int Height;
};

// The same resampler fed one source row at a time, so the source picture
// never needs to exist as a whole: each row goes through the first pass as it
// arrives, into the intermediate (new width x old height), and Finish runs
// the second pass. Rows may come in any order (a picture decoded from the
// bottom, or turned upside down on the way); every row must come exactly
// once. The result is the same bytes as ResampleTwoPass.
class TTwoPassResampler {
 public:
  TTwoPassResampler(int channels, TPlaneSize source, TPlaneSize dest, const TKernel& kernel);
  ~TTwoPassResampler();
  TTwoPassResampler(const TTwoPassResampler&) = delete;
  TTwoPassResampler& operator=(const TTwoPassResampler&) = delete;

  // Source row y: channels bytes per pixel, source width pixels.
  void SourceRow(int y, const std::uint8_t* src);
  // Source row y given as the intermediate row an earlier SourceRow(from)
  // made: for rows known to be equal (an opaque alpha plane) without a
  // second first pass.
  void RepeatRow(int y, int from);
  // The second pass into `destRow(y)` (channels bytes per pixel,
  // destination width pixels), once every source row has been given.
  void Finish(const std::function<std::uint8_t*(int)>& destRow);

  class TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

// `sourceRow(y)` gives source row y (channels bytes per pixel, source width
// pixels); `destRow(y)` the destination row to fill (channels bytes per
// pixel, destination width pixels). Sizes are at least 1; when the source is
// a single pixel every destination pixel takes its value.
void ResampleTwoPass(int channels, TPlaneSize source, TPlaneSize dest, const TKernel& kernel,
                     const std::function<const std::uint8_t*(int)>& sourceRow,
                     const std::function<std::uint8_t*(int)>& destRow);

}  // namespace pictaro
