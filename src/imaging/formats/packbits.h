#pragma once
// PackBits run-length coding (TIFF compression 32773).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pictaro {

// Decodes a PackBits stream piece by piece: a control byte n of 0 ... 127
// copies the next n + 1 bytes, -1 ... -127 repeats the next byte 1 - n
// times, -128 is skipped. A run may continue from one piece into the next.
class TPackBitsDecoder {
 public:
  explicit TPackBitsDecoder(std::span<const std::uint8_t> data) : data_(data) {}
  // Fills `out` with the next `size` decoded bytes; false when the data ends first.
  bool Read(std::uint8_t* out, std::size_t size);

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t literal_ = 0;  // bytes left of the current literal group
  std::size_t repeat_ = 0;   // copies left of the current run
  std::uint8_t value_ = 0;   // the byte of the current run
};

// Appends the PackBits code of `data` to `out`: runs of 4 ... 128 equal
// bytes become a run, everything else literal groups of at most 128 bytes.
void PackBitsEncode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

}  // namespace pictaro
