// The TIFF load path on arbitrary bytes; images that decode are written
// back with the compression the file named, and the result read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "imaging/formats/tiff.h"

namespace {

class TMemorySink final : public pictaro::TByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::uint64_t Position() const override { return bytes.size(); }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset + size > bytes.size()) __builtin_trap();
    std::memcpy(bytes.data() + offset, data, size);
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictaro::TLimits limits;
  limits.MaxPixels = std::int64_t(1) << 22;  // keeps each run small
  pictaro::TFormatParams params;
  pictaro::TDecodeTarget out;
  pictaro::TCodecStatus error = pictaro::ReadTiff(std::span<const std::uint8_t>(data, size), params, limits, out);
  if (!out.Alpha.Empty() && (out.Alpha.Width != out.Image.Width() || out.Alpha.Height != out.Image.Height()))
    __builtin_trap();
  if (error.Failed() || out.Image.Empty()) return 0;
  if (out.Image.Width() * std::int64_t(out.Image.Height()) > (1 << 16)) return 0;  // keep runs fast
  TMemorySink sink;
  if (pictaro::WriteTiff(out.Image, nullptr, params, sink).Failed()) return 0;
  pictaro::TFormatParams again;
  pictaro::TDecodeTarget back;
  if (pictaro::ReadTiff(sink.bytes, again, limits, back).Failed()) __builtin_trap();  // we read what we write
  return 0;
}
