#pragma once
// Shared body of the format fuzzers: read the input's headers alone with a
// format's reader, then the whole picture under a small pixel limit, and
// when that works write the picture back with the record the reader filled,
// into memory. A header read that allocates pixels, fails where the whole
// read works, or tells another size than the picture has is a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <algorithm>
#include <vector>

#include "imaging/codec.h"

namespace pictaro::fuzz {

class TMemorySink final : public TByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::uint64_t Position() const override { return bytes_.size(); }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset + size > bytes_.size()) __builtin_trap();
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::copy(p, p + size, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

inline void ReadThenWrite(const TCodec& codec, const std::uint8_t* data, std::size_t size) {
  TLimits limits;
  limits.MaxPixels = 1 << 22;
  TFormatParams probed;
  TDecodeTarget header;
  header.HeaderOnly = true;
  const TCodecStatus probeError = codec.Read(std::span(data, size), probed, limits, header);
  if (!header.Image.Empty() || !header.Alpha.Empty()) __builtin_trap();
  TFormatParams params;
  TDecodeTarget target;
  const TCodecStatus error = codec.Read(std::span(data, size), params, limits, target);
  if (error.Failed() || target.Image.Empty()) return;
  if (probeError.Failed() || probed.Width != target.Image.Width() || probed.Height != target.Image.Height())
    __builtin_trap();
  if (target.Image.Width() * std::int64_t(target.Image.Height()) > (1 << 16)) return;  // keep runs fast
  TMemorySink sink;
  (void)codec.Write(target.Image, target.Alpha.Empty() ? nullptr : &target.Alpha, params, sink);
}

}  // namespace pictaro::fuzz
