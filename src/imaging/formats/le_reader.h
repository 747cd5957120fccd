#pragma once
// Bounds-checked reading of little-endian values from a file held in memory.
// Reads past the end give 0 and set a flag, so a parser can read a header
// field by field and check once.
#include <cstddef>
#include <cstdint>
#include <span>

namespace pictaro {

class TLeReader {
 public:
  explicit TLeReader(std::span<const std::uint8_t> data, std::size_t pos = 0) : data_(data), pos_(pos) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  // True once a read went past the end of the data.
  bool Overrun() const { return overrun_; }
  std::span<const std::uint8_t> Data() const { return data_; }

  void Seek(std::size_t pos) { pos_ = pos; }
  void Skip(std::size_t n) {
    if (n > Remaining()) {
      overrun_ = true;
      pos_ = data_.size();
    } else {
      pos_ += n;
    }
  }
  std::uint8_t U8() {
    if (pos_ >= data_.size()) {
      overrun_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  std::uint16_t Le16() {
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
  }
  std::uint32_t Le32() {
    const std::uint32_t lo = Le16();
    return lo | (std::uint32_t(Le16()) << 16);
  }
  // The next n bytes, or an empty span (and the overrun flag) when fewer remain.
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    if (n > Remaining()) {
      overrun_ = true;
      pos_ = data_.size();
      return {};
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_;
  bool overrun_ = false;
};

}  // namespace pictaro
