/*
 * Decodes PackBits in pieces and encodes it. TPackBitsDecoder::Read keeps its read position, the
 * literal bytes left, the copies left and the run byte between calls, so a group cut by one call
 * carries on in the next. PackBitsEncode scans for runs of equal bytes: runs of four or more
 * become run codes, and shorter ones stay pending as literal bytes that are flushed in groups of
 * at most 128.
 */
#include "imaging/formats/packbits.h"

#include <algorithm>
#include <cstring>

namespace pictaro {

bool TPackBitsDecoder::Read(std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    if (literal_ > 0) {
      // Capped by the bytes left in the data; a pending literal group with no data behind it ends
      // the read with false, after the bytes already copied to `out`.
      std::size_t n = std::min({literal_, size, data_.size() - pos_});
      if (n == 0) return false;
      std::memcpy(out, data_.data() + pos_, n);
      pos_ += n;
      literal_ -= n;
      out += n;
      size -= n;
      continue;
    }
    if (repeat_ > 0) {
      std::size_t n = std::min(repeat_, size);
      std::memset(out, value_, n);
      repeat_ -= n;
      out += n;
      size -= n;
      continue;
    }
    if (pos_ >= data_.size()) return false;
    auto control = std::int8_t(data_[pos_++]);
    if (control >= 0) {
      literal_ = std::size_t(control) + 1;
    } else if (control != -128) {
      if (pos_ >= data_.size()) return false;
      value_ = data_[pos_++];
      // A control byte of -3 gives 1 - (-3) = 4 copies.
      repeat_ = std::size_t(1 - control);
    }
  }
  return true;
}

void PackBitsEncode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  std::size_t n = data.size();
  std::size_t literalStart = 0;
  auto flushLiteral = [&](std::size_t end) {
    while (literalStart < end) {
      std::size_t count = std::min<std::size_t>(end - literalStart, 128);
      out.push_back(std::uint8_t(count - 1));
      out.insert(out.end(), data.begin() + std::ptrdiff_t(literalStart),
                 data.begin() + std::ptrdiff_t(literalStart + count));
      literalStart += count;
    }
  };
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && data[i + run] == data[i]) ++run;
    if (run >= 4) {
      flushLiteral(i);
      // Example: a run of 5 gives 1 - 5 = -4, stored as 0xFC, and the decoder repeats 1 - (-4) = 5
      // times.
      out.push_back(std::uint8_t(1 - int(run)));
      out.push_back(data[i]);
      i += run;
      literalStart = i;
    } else {
      // Runs of 1 to 3 bytes leave literalStart unchanged, so they join the pending literal bytes.
      i += run;
    }
  }
  flushLiteral(n);
}

}  // namespace pictaro
