#pragma once
// Reads bits most significant first from a byte span. Reading past the end
// yields zero bits and is reported by Overrun(), so a decoder can look ahead
// freely and judge afterwards whether it consumed more than there was.
#include <cstddef>
#include <cstdint>
#include <span>

namespace pictaro {

class TMsbBitReader {
 public:
  TMsbBitReader() = default;
  explicit TMsbBitReader(std::span<const std::uint8_t> data) : data_(data.data()), size_(data.size()) {}

  // The next `n` bits (1 ... 32) without consuming them.
  std::uint32_t Peek(int n) {
    if (count_ < n) Refill();
    return std::uint32_t(buffer_ >> (64 - n));
  }
  void Skip(int n) {
    if (count_ < n) Refill();
    buffer_ <<= n;
    count_ -= n;
  }
  std::uint32_t Read(int n) {
    std::uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  // Bits consumed so far.
  std::uint64_t Position() const { return std::uint64_t(next_) * 8 - std::uint64_t(count_); }
  std::uint64_t SizeInBits() const { return std::uint64_t(size_) * 8; }
  bool Overrun() const { return Position() > SizeInBits(); }
  bool AtEnd() const { return Position() >= SizeInBits(); }
  void AlignToByte() { Skip(int(Position() % 8 == 0 ? 0 : 8 - Position() % 8)); }

 private:
  void Refill() {
    while (count_ <= 56) {
      std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
      buffer_ |= byte << (56 - count_);
      count_ += 8;
      ++next_;
    }
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t next_ = 0;      // next byte to load
  std::uint64_t buffer_ = 0;  // loaded bits, left-aligned
  int count_ = 0;             // bits loaded and not consumed
};

}  // namespace pictaro
