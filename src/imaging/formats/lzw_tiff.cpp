#include "imaging/formats/lzw_tiff.h"

#include "imaging/formats/lzw_encoder.h"
#include "imaging/formats/lzw_strings.h"

namespace pictaro {
namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;

// Codes most significant bit first.
class TMsbReader {
 public:
  explicit TMsbReader(std::span<const std::uint8_t> data) : data_(data) {}
  // The next code of `width` bits, or -1 when the data is used up.
  int Read(int width) {
    while (bits_ < width) {
      if (pos_ >= data_.size()) return -1;
      acc_ = (acc_ << 8) | data_[pos_++];
      bits_ += 8;
    }
    bits_ -= width;
    return static_cast<int>((acc_ >> bits_) & ((1u << width) - 1));
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
};

// The code width once `nextFree` entries are defined (early change).
int WidthFor(int nextFree) {
  if (nextFree >= 2047) return 12;
  if (nextFree >= 1023) return 11;
  if (nextFree >= 511) return 10;
  return 9;
}

std::string Decode(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t total, std::size_t& q) {
  TLzwStrings strings;
  TMsbReader reader(in);
  int nextFree = kFirstFree;
  int width = 9;
  bool havePrev = false;
  TLzwString prev;
  while (q < total) {
    int code = reader.Read(width);
    if (code < 0) return "LZW data ends before the strip is complete";
    if (code == kClear) {
      nextFree = kFirstFree;
      width = 9;
      do code = reader.Read(width);
      while (code == kClear);
      if (code < 0) return "LZW data ends before the strip is complete";
      if (code == kEnd) break;
      if (code > 255) return "corrupt LZW data: code " + std::to_string(code) + " right after Clear";
      out[q] = static_cast<std::uint8_t>(code);
      prev = TLzwString{q, 1};
      havePrev = true;
      ++q;
      continue;
    }
    if (code == kEnd) break;
    if (!havePrev) {
      // A strip that does not start with Clear: only a byte can come first.
      if (code > 255) return "corrupt LZW data: first code " + std::to_string(code) + " is not defined";
      out[q] = static_cast<std::uint8_t>(code);
      prev = TLzwString{q, 1};
      havePrev = true;
      ++q;
      continue;
    }
    if (code > nextFree) return "corrupt LZW data: code " + std::to_string(code) + " is not defined yet";
    if (nextFree >= kTableSize) return "corrupt LZW data: code table overflow without Clear";
    TLzwString current;
    std::size_t written;
    if (code < kClear) {
      out[q] = static_cast<std::uint8_t>(code);
      current = TLzwString{q, 1};
      written = 1;
    } else {
      const bool kwkwk = code == nextFree;
      const TLzwString source = kwkwk ? TLzwString{prev.Offset, prev.Length + 1} : strings[code];
      written = WriteLzwString(out, q, total, source, kwkwk);
      current = TLzwString{q, source.Length};
    }
    strings[nextFree] = TLzwString{prev.Offset, prev.Length + 1};
    ++nextFree;
    width = WidthFor(nextFree);
    prev = current;
    q += written;
  }
  if (q < total) return "LZW data ends before the strip is complete";
  return {};
}

}  // namespace

std::string LzwDecodeTiff(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::size_t expected) {
  out.assign(expected, 0);
  std::size_t q = 0;
  std::string error = Decode(in, out.data(), expected, q);
  if (!error.empty()) out.resize(q);
  return error;
}

std::vector<std::uint8_t> LzwEncodeTiff(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out;
  out.reserve(in.size() / 2 + 64);
  TLzwEncoder encoder(TLzwVariant::Tiff, 9, out);
  encoder.Add(in);
  encoder.Finish();
  return out;
}

}  // namespace pictaro
