#pragma once
// The string table of the LZW decoders. Every string a code stands for has
// already been written to the output once, so an entry is just where that
// copy starts and how long it is; decoding a code is a copy within the
// output buffer instead of a walk along a prefix chain.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pictaro {

struct TLzwString {
  std::size_t Offset = 0;
  std::uint32_t Length = 0;
};

class TLzwStrings {
 public:
  TLzwStrings() : entries_(4096) {}
  TLzwString& operator[](int code) { return entries_[static_cast<std::size_t>(code)]; }

 private:
  std::vector<TLzwString> entries_;
};

// Copies `length` bytes from `src` to `dst` (dst after src; the ranges do not
// overlap), short strings byte by byte.
inline void CopyLzwBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) {
  if (length > 16) {
    std::memcpy(dst, src, length);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
}

// Writes the string of `entry` (whose copy lies before `q` in `out`) at `q`,
// cut at `total`; returns the number of bytes written. `kwkwk` marks the
// code that names the entry being defined: the previous string followed by
// its own first byte.
inline std::size_t WriteLzwString(std::uint8_t* out, std::size_t q, std::size_t total, const TLzwString& entry,
                                  bool kwkwk) {
  std::size_t n = entry.Length;
  if (n > total - q) n = total - q;
  if (!kwkwk) {
    CopyLzwBytes(out + q, out + entry.Offset, n);
    return n;
  }
  const std::size_t head = entry.Length - 1;  // the previous string, ending right at q
  const std::size_t copied = head < n ? head : n;
  CopyLzwBytes(out + q, out + entry.Offset, copied);
  if (n > head) out[q + head] = out[entry.Offset];
  return n;
}

}  // namespace pictaro
