#include "imaging/formats/lzw_tiff.h"

#include <cstring>

#include "imaging/formats/lzw_encoder.h"
#include "imaging/formats/lzw_strings.h"

namespace pictaro {
namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;

// Codes most significant bit first, from a 64-bit window that is refilled
// only when a code needs more bits than it holds.
class TMsbReader {
 public:
  explicit TMsbReader(std::span<const std::uint8_t> data) : next_(data.data()), end_(data.data() + data.size()) {}
  // The next code of `width` bits, or -1 when the data is used up.
  int Read(int width) {
    if (bits_ < width) {
      if (end_ - next_ >= 8) {
        // Eight bytes at once; the bits past the whole bytes counted are
        // the same ones the next refill brings.
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | next_[i];
        acc_ |= v >> bits_;
        const int bytes = (63 - bits_) >> 3;
        next_ += bytes;
        bits_ += 8 * bytes;
      }
      while (bits_ <= 56 && next_ != end_) {
        acc_ |= std::uint64_t(*next_++) << (56 - bits_);
        bits_ += 8;
      }
      if (bits_ < width) return -1;
    }
    const int code = static_cast<int>(acc_ >> (64 - width));
    acc_ <<= width;
    bits_ -= width;
    return code;
  }

 private:
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  std::uint64_t acc_ = 0;
  int bits_ = 0;
};

// WriteLzwString for the TIFF decoder, whose output beyond `q` holds nothing
// yet: the earlier copy is read in whole 16- or 8-byte chunks (never more
// than its distance back, so a chunk never reads what it writes), the last
// chunk spilling past the string where the buffer has room.
std::size_t WriteTiffString(std::uint8_t* out, std::size_t q, std::size_t total, const TLzwString& entry,
                            bool kwkwk) {
  const std::size_t distance = q - entry.Offset;
  const std::size_t n = entry.Length < total - q ? entry.Length : total - q;
  const std::size_t head = kwkwk ? entry.Length - 1 : n;  // bytes copied from the earlier copy
  if (distance < 8 || head > n || total - q < head + 16) return WriteLzwString(out, q, total, entry, kwkwk);
  std::uint8_t* dst = out + q;
  const std::uint8_t* src = out + entry.Offset;
  if (distance >= 16) {
    for (std::size_t i = 0; i < head; i += 16) std::memcpy(dst + i, src + i, 16);
  } else {
    for (std::size_t i = 0; i < head; i += 8) std::memcpy(dst + i, src + i, 8);
  }
  if (kwkwk && n > head) dst[head] = *src;
  return n;
}

// The code width once `nextFree` entries are defined (early change).
int WidthFor(int nextFree) {
  if (nextFree >= 2047) return 12;
  if (nextFree >= 1023) return 11;
  if (nextFree >= 511) return 10;
  return 9;
}

// The same for the old coding, which widens when the next free code needs
// the extra bit (as GIF does).
int OldStyleWidthFor(int nextFree) {
  if (nextFree >= 2048) return 12;
  if (nextFree >= 1024) return 11;
  if (nextFree >= 512) return 10;
  return 9;
}

// True when the strip starts with a Clear code written least significant
// bit first (a zero byte, then a byte with its low bit set): the LZW of
// writers before TIFF 6.0. Written most significant bit first, Clear starts
// with the byte 0x80.
bool LooksOldStyle(std::span<const std::uint8_t> in) { return in.size() >= 2 && in[0] == 0 && (in[1] & 1) != 0; }

// True when the first 9-bit code, most significant bit first, is Clear.
bool StartsWithClear(std::span<const std::uint8_t> in) {
  return in.size() >= 2 && in[0] == 0x80 && (in[1] & 0x80) == 0;
}

template <typename TReader, int (*Width)(int)>
TCodecStatus DecodeInto(std::span<const std::uint8_t> in, TLzwOutput<WriteTiffString>& output) {
  TReader reader(in);
  int nextFree = kFirstFree;
  int width = 9;
  while (!output.Complete()) {
    int code = reader.Read(width);
    if (code < 0) return {TReadError::Truncated, "LZW data ends before the strip is complete"};
    if (code == kClear) {
      nextFree = kFirstFree;
      width = 9;
      do code = reader.Read(width);
      while (code == kClear);
      if (code < 0) return {TReadError::Truncated, "LZW data ends before the strip is complete"};
      if (code == kEnd) break;
      if (code > 255)
        return {TReadError::Corrupt, "corrupt LZW data: code " + std::to_string(code) + " right after Clear"};
      output.PutFirst(code);
      continue;
    }
    if (code == kEnd) break;
    if (!output.HasPrevious()) {
      // A strip that does not start with Clear: only a byte can come first.
      if (code > 255)
        return {TReadError::Corrupt, "corrupt LZW data: first code " + std::to_string(code) + " is not defined"};
      output.PutFirst(code);
      continue;
    }
    if (code > nextFree)
      return {TReadError::Corrupt, "corrupt LZW data: code " + std::to_string(code) + " is not defined yet"};
    if (nextFree >= kTableSize) return {TReadError::Corrupt, "corrupt LZW data: code table overflow without Clear"};
    output.Put(code, kClear, nextFree, true);
    ++nextFree;
    width = Width(nextFree);
  }
  if (!output.Complete()) return {TReadError::Truncated, "LZW data ends before the strip is complete"};
  return {};
}

// Decodes `in` into `out` (`total` bytes); `q` ends as the number of bytes
// decoded, also when the strip fails.
template <typename TReader, int (*Width)(int)>
TCodecStatus Decode(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t total, std::size_t& q) {
  TLzwOutput<WriteTiffString> output(out, total);
  const TCodecStatus status = DecodeInto<TReader, Width>(in, output);
  q = output.Written();
  return status;
}

}  // namespace

TCodecStatus LzwDecodeTiff(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::size_t expected) {
  out.assign(expected, 0);
  std::size_t q = 0;
  const bool oldStyle = LooksOldStyle(in);
  TCodecStatus error = oldStyle ? Decode<TLzwLsbReader, OldStyleWidthFor>(in, out.data(), expected, q)
                                : Decode<TMsbReader, WidthFor>(in, out.data(), expected, q);
  if (error.Failed() && !oldStyle && !StartsWithClear(in)) {
    // Old-style strips need not begin with Clear: when the usual reading of
    // a strip without a leading Clear fails, the old one is tried and kept
    // if it decodes the whole strip.
    std::vector<std::uint8_t> other(expected, 0);
    std::size_t otherQ = 0;
    if (!Decode<TLzwLsbReader, OldStyleWidthFor>(in, other.data(), expected, otherQ).Failed()) {
      out.swap(other);
      return {};
    }
  }
  if (error.Failed()) out.resize(q);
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
