#pragma once
// The streaming read of the fuzzers: the same input read again with its rows
// resampled as they are decoded (a size and mirrors taken from the input's
// last bytes). Whatever the input, the read must end cleanly; when both reads
// succeed, the streamed picture must be the whole picture mirrored and
// resampled, byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/codec.h"
#include "imaging/orient.h"
#include "imaging/resample.h"

namespace pictaro {

template <typename TReader>
void CheckStreamedRead(TReader read, const std::uint8_t* data, std::size_t size, const TFormatParams& start) {
  const std::uint8_t pick = size > 1 ? data[size - 2] : 0;
  const int orientation = 1 + pick % 4;
  const TResampleFilter filter = static_cast<TResampleFilter>(1 + (pick / 4) % 11);
  int planned = 0;
  TResampleSink rows(filter, [&](const TFormatParams&, int w, int h) {
    TStreamPlan plan;
    plan.Width = std::max(1, w / (2 + pick % 3));
    plan.Height = std::max(1, h / (2 + pick % 5));
    plan.MirrorX = orientation == 2 || orientation == 3;
    plan.MirrorY = orientation == 3 || orientation == 4;
    planned = 1;
    return std::optional<TStreamPlan>(plan);
  });
  TLimits limits;
  limits.MaxPixels = 1 << 22;
  TFormatParams streamedParams = start;
  TDecodeTarget streamed;
  streamed.Rows = &rows;
  const TCodecStatus streamError = read(std::span(data, size), streamedParams, limits, streamed);
  if (!streamed.Started) return;
  if (!streamed.Image.Empty() || !streamed.Alpha.Empty() || !planned) __builtin_trap();
  if (streamError.Failed()) return;
  rows.Finish(streamed.Image, streamed.Alpha);
  TFormatParams wholeParams = start;
  TDecodeTarget whole;
  if (read(std::span(data, size), wholeParams, limits, whole).Failed() || whole.Image.Empty()) __builtin_trap();
  if (std::int64_t(whole.Image.Width()) * whole.Image.Height() > 512 * 512) return;  // keep runs fast
  ApplyOrientation(whole.Image, whole.Alpha, orientation);
  if (!Resample(whole.Image, whole.Alpha, rows.Plan().Width, rows.Plan().Height, filter, limits).empty()) __builtin_trap();
  if (whole.Image.Width() != streamed.Image.Width() || whole.Image.Height() != streamed.Image.Height() ||
      whole.Alpha.Data != streamed.Alpha.Data)
    __builtin_trap();
  for (int y = 0; y < whole.Image.Height(); ++y)
    if (!std::equal(whole.Image.Row(y), whole.Image.Row(y) + 3 * std::size_t(whole.Image.Width()), streamed.Image.Row(y)))
      __builtin_trap();
}

}  // namespace pictaro
