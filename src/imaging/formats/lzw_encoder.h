#pragma once
// The LZW encoder shared by GIF and TIFF: 12-bit codes at most, a Clear code
// and an End code, strings looked up in a fixed open-hashing table (no
// allocation per code). The two variants differ in bit order, in when the
// code width grows and in the table size at which the encoder starts over;
// GIF output is cut into length-prefixed sub-blocks, TIFF output is plain.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pictaro {

enum class TLzwVariant {
  Gif,   // least significant bit first; width grows after code 2^w - 1 is taken
  Tiff,  // most significant bit first; width grows one code earlier
};

class TLzwEncoder {
 public:
  // `initialWidth` is the code width after a Clear: minimum code size + 1
  // for GIF (3 ... 9), 9 for TIFF. Bytes are appended to `out`.
  TLzwEncoder(TLzwVariant variant, int initialWidth, std::vector<std::uint8_t>& out);

  // Encodes further input bytes. Only the bits below the Clear code are
  // taken from each byte.
  void Add(std::span<const std::uint8_t> data);
  // Emits the last string and End, pads the last byte with zero bits and
  // flushes (GIF: the last sub-block, not the zero-length terminator).
  void Finish();

 private:
  static constexpr int kHashSize = 5003;
  static constexpr int kHashShift = 4;

  void Emit(int code);
  void PutByte(std::uint8_t b);
  void FlushBlock();
  void ClearTable();

  TLzwVariant variant_;
  int initialWidth_;
  int width_;
  int maxCode_;
  int clearCode_;
  int endCode_;
  int nextFree_;
  int limit_;  // the encoder starts over once the next free code passes this
  int valueMask_;
  bool justCleared_ = false;
  bool started_ = false;
  int current_ = 0;  // code of the string matched so far

  std::uint64_t acc_ = 0;
  int bits_ = 0;
  std::array<std::int32_t, kHashSize> keys_;
  std::array<std::uint16_t, kHashSize> codes_{};

  std::vector<std::uint8_t>& out_;
  std::array<std::uint8_t, 255> block_{};
  int blockFill_ = 0;
};

}  // namespace pictaro
