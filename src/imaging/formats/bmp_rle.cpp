/*
 * Converts between BMP run-length data and palette indices held one byte per pixel, in both the
 * byte (RLE8) and nibble (RLE4) forms. The decoder reads two-byte pairs and hands each one to a
 * cursor class that keeps every write, move and run inside the image. The encoder works one row at
 * a time. It emits repeats of up to 255 pixels as runs and passes the stretches between them to a
 * writer that chooses a code form by the group's length.
 */
#include "imaging/formats/bmp_rle.h"

#include <algorithm>

namespace pictaro {
namespace {

// Cursor over the index buffer. y_ reaching height_ ends decoding, and x_ may rest at width_,
// where any further pixels in the row are dropped.
class TRleTarget {
 public:
  TRleTarget(int width, int height, std::span<std::uint8_t> indices)
      : width_(width), height_(height), indices_(indices) {}
  bool Done() const { return y_ >= height_; }
  void NextLine() {
    x_ = 0;
    ++y_;
  }
  void Move(int dx, int dy) {
    // Offsets are unsigned bytes taken from the data, and each sum is clamped. For example, x 10
    // plus 250 in a 100-wide image gives 100.
    x_ = static_cast<int>(std::min<std::int64_t>(std::int64_t(x_) + dx, width_));
    y_ = static_cast<int>(std::min<std::int64_t>(std::int64_t(y_) + dy, height_));
  }
  // Puts one index; pixels past the end of the row are dropped.
  void Put(std::uint8_t v) {
    if (x_ < width_ && y_ < height_)
      indices_[static_cast<std::size_t>(y_) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x_)] = v;
    if (x_ < width_) ++x_;
  }
  // A run of n indices alternating a and b, cut at the end of the row.
  void Run(int n, std::uint8_t a, std::uint8_t b) {
    n = std::min(n, width_ - x_);
    for (int i = 0; i < n; ++i) Put((i & 1) ? b : a);
  }

 private:
  int width_, height_;
  int x_ = 0, y_ = 0;
  std::span<std::uint8_t> indices_;
};

}  // namespace

TCodecStatus DecodeBmpRle(std::span<const std::uint8_t> data, bool rle4, int width, int height,
                          std::span<std::uint8_t> indices) {
  TRleTarget t(width, height, indices);
  std::size_t p = 0;
  while (!t.Done()) {
    if (p + 2 > data.size()) return {TReadError::Truncated, "truncated BMP run-length data"};
    const int n = data[p];
    const std::uint8_t v = data[p + 1];
    p += 2;
    // In an encoded run the RLE4 nibbles alternate, so 5 with 0x12 gives 1 2 1 2 1. In RLE8 the
    // byte simply repeats n times.
    if (n > 0) {
      if (rle4)
        t.Run(n, static_cast<std::uint8_t>(v >> 4), static_cast<std::uint8_t>(v & 15));
      else
        t.Run(n, v, v);
      continue;
    }
    // A zero count is an escape: 0 ends the line, 1 ends the bitmap, 2 is a move, and 3 or more
    // starts a literal group.
    if (v == 0) {
      t.NextLine();
    } else if (v == 1) {
      return {};
    } else if (v == 2) {
      if (p + 2 > data.size()) return {TReadError::Truncated, "truncated BMP run-length data"};
      t.Move(data[p], data[p + 1]);
      p += 2;
    } else {
      const std::size_t bytes = rle4 ? (v + 1u) / 2 : v;
      if (p + bytes > data.size()) return {TReadError::Truncated, "truncated BMP run-length data"};
      for (int i = 0; i < v; ++i) {
        const std::uint8_t b = data[p + (rle4 ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i))];
        t.Put(rle4 ? static_cast<std::uint8_t>((i & 1) ? b & 15 : b >> 4) : b);
      }
      // Literal groups are padded to an even byte count. For example, five RLE4 indices use 3
      // bytes and the reader skips 4.
      p += bytes + (bytes & 1);
    }
  }
  return {};
}

namespace {

class TRleRowWriter {
 public:
  TRleRowWriter(bool rle4, std::vector<std::uint8_t>& out) : rle4_(rle4), out_(out) {}

  void Run(int count, std::uint8_t v) {
    out_.push_back(static_cast<std::uint8_t>(count));
    out_.push_back(rle4_ ? static_cast<std::uint8_t>(v << 4 | v) : v);
  }
  // Pending literals, at most 255.
  void Literals(std::span<const std::uint8_t> values) {
    const std::size_t n = values.size();
    // Counts 1 and 2 cannot be literal groups, because 0 1 and 0 2 are escapes. They go out as
    // one-pixel runs instead, or, for two RLE4 indices, as one run of 2 whose alternating nibbles
    // give both values.
    if (n == 1) {
      Run(1, values[0]);
    } else if (n == 2 && !rle4_) {
      Run(1, values[0]);
      Run(1, values[1]);
    } else if (n == 2) {
      out_.push_back(2);
      out_.push_back(static_cast<std::uint8_t>(values[0] << 4 | values[1]));
    } else {
      out_.push_back(0);
      out_.push_back(static_cast<std::uint8_t>(n));
      std::size_t bytes = 0;
      if (rle4_) {
        for (std::size_t i = 0; i < n; i += 2, ++bytes)
          out_.push_back(static_cast<std::uint8_t>(values[i] << 4 | (i + 1 < n ? values[i + 1] : 0)));
      } else {
        out_.insert(out_.end(), values.begin(), values.end());
        bytes = n;
      }
      if (bytes & 1) out_.push_back(0);
    }
  }
  void FlushLiterals(std::span<const std::uint8_t> values) {
    while (!values.empty()) {
      const std::size_t n = std::min<std::size_t>(values.size(), 255);
      Literals(values.first(n));
      values = values.subspan(n);
    }
  }

 private:
  bool rle4_;
  std::vector<std::uint8_t>& out_;
};

}  // namespace

void EncodeBmpRleRow(std::span<const std::uint8_t> row, bool rle4, std::vector<std::uint8_t>& out) {
  TRleRowWriter w(rle4, out);
  const std::size_t n = row.size();
  std::size_t literalStart = 0;
  std::size_t i = 0;
  while (i < n) {
    if (i + 1 < n && row[i] == row[i + 1]) {
      // A run stops at a different value, at the row end or at 255 pixels. For example, row 7 7 7
      // 3 gives 3 7, then 1 3 for the trailing literal, then 0 0.
      std::size_t end = i + 1;
      while (end < n && row[end] == row[i] && end - i < 255) ++end;
      w.FlushLiterals(row.subspan(literalStart, i - literalStart));
      w.Run(static_cast<int>(end - i), row[i]);
      i = end;
      literalStart = i;
    } else {
      ++i;
    }
  }
  w.FlushLiterals(row.subspan(literalStart, n - literalStart));
  out.push_back(0);
  out.push_back(0);
}

}  // namespace pictaro
