#pragma once
// What the GIF and TIFF LZW decoders share: the string table, the output of
// the string each code stands for, and the reader of codes least
// significant bit first (GIF, and TIFF strips of writers before TIFF 6.0).
//
// Every string a code stands for has already been written to the output
// once, so a table entry is just where that copy starts and how long it is;
// decoding a code is a copy within the output buffer instead of a walk along
// a prefix chain.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace pictaro {

struct TLzwString {
  std::size_t Offset;
  std::uint32_t Length;
};

// Entries are written before they are read (a code is only looked up once
// the table defines it), so the table is not cleared: a decoder called per
// small TIFF strip does not pay for zeroing 4096 entries each time.
class TLzwStrings {
 public:
  TLzwStrings() : entries_(new TLzwString[4096]) {}
  TLzwString& operator[](int code) { return entries_[static_cast<std::size_t>(code)]; }

 private:
  std::unique_ptr<TLzwString[]> entries_;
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

// The output side of an LZW decoder: writes the string of each code into
// `out`, which holds `total` bytes, and keeps the table of strings. `Write`
// copies a string from its earlier copy (WriteLzwString, or a faster copy
// for a buffer whose bytes past the string may be overwritten).
template <auto Write = WriteLzwString>
class TLzwOutput {
 public:
  TLzwOutput(std::uint8_t* out, std::size_t total) : out_(out), total_(total) {}

  // Bytes written so far.
  std::size_t Written() const { return q_; }
  bool Complete() const { return q_ >= total_; }
  // False at the start and after Restart: the next code starts a run.
  bool HasPrevious() const { return havePrev_; }
  // After a Clear code: the next code starts a new run.
  void Restart() { havePrev_ = false; }

  // The first code of a run, a root standing for the byte `root`; it
  // defines no entry.
  void PutFirst(int root) {
    out_[q_] = static_cast<std::uint8_t>(root);
    prev_ = TLzwString{q_, 1};
    havePrev_ = true;
    ++q_;
  }

  // A later code: a root (below `roots`), an entry of the table, or `next`,
  // the entry about to be defined (the previous string followed by its own
  // first byte). With `define`, entry `next` becomes the previous string
  // followed by the first byte of this one.
  void Put(int code, int roots, int next, bool define) {
    TLzwString current{0, 0};
    std::size_t written;
    if (code < roots) {
      out_[q_] = static_cast<std::uint8_t>(code);
      current = TLzwString{q_, 1};
      written = 1;
    } else {
      const bool kwkwk = code == next;
      const TLzwString source = kwkwk ? TLzwString{prev_.Offset, prev_.Length + 1} : strings_[code];
      written = Write(out_, q_, total_, source, kwkwk);
      current = TLzwString{q_, source.Length};
    }
    if (define) strings_[next] = TLzwString{prev_.Offset, prev_.Length + 1};
    prev_ = current;
    q_ += written;
  }

 private:
  TLzwStrings strings_;
  std::uint8_t* out_;
  std::size_t total_;
  std::size_t q_ = 0;
  TLzwString prev_{0, 0};  // where the previous string was written
  bool havePrev_ = false;
};

// Codes least significant bit first.
class TLzwLsbReader {
 public:
  explicit TLzwLsbReader(std::span<const std::uint8_t> data) : data_(data) {}
  // The next code of `width` bits, or -1 when the data is used up.
  int Read(int width) {
    while (bits_ < width) {
      if (pos_ >= data_.size()) return -1;
      acc_ |= std::uint32_t(data_[pos_++]) << bits_;
      bits_ += 8;
    }
    const int code = static_cast<int>(acc_ & ((1u << width) - 1));
    acc_ >>= width;
    bits_ -= width;
    return code;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
};

}  // namespace pictaro
