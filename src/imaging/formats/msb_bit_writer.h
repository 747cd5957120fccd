#pragma once
// Writes bits most significant first into a growing byte buffer.
#include <cstdint>
#include <vector>

namespace pictaro {

class TMsbBitWriter {
 public:
  // Appends the low `length` bits of `bits` (length 0 ... 24).
  void Put(std::uint32_t bits, int length) {
    accumulator_ = (accumulator_ << length) | (bits & ((1u << length) - 1));
    count_ += length;
    while (count_ >= 8) {
      count_ -= 8;
      bytes_.push_back(std::uint8_t(accumulator_ >> count_));
    }
  }
  // Pads with zero bits up to a byte boundary.
  void AlignToByte() {
    if (count_ > 0) Put(0, 8 - count_);
  }
  bool Aligned() const { return count_ == 0; }
  int PendingBits() const { return count_; }
  // The completed bytes; the caller may take them out and clear the buffer.
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::uint64_t accumulator_ = 0;
  int count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pictaro
