#pragma once
// Collects the entries of one image file directory while the file is being
// written (Intel byte order): values longer than four bytes go to the file
// at once, at the current position; the directory itself is written last,
// its entries sorted by tag.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/codec.h"

namespace pictaro::tiff {

class TDirectoryWriter {
 public:
  explicit TDirectoryWriter(TByteSink& sink) : sink_(sink) {}

  void Short(std::uint16_t tag, std::uint16_t value) { Shorts(tag, {value}); }
  void Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values);
  void Long(std::uint16_t tag, std::uint32_t value);
  void Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
  void Ascii(std::uint16_t tag, const std::string& text);
  // An entry of any type whose value bytes are already in Intel order.
  void Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const std::vector<std::uint8_t>& bytes) {
    Add(tag, type, count, bytes);
  }

  // Pads to an even position, writes the directory and returns its offset.
  std::uint32_t Finish();

 private:
  struct TEntry {
    std::uint16_t Tag;
    std::uint16_t Type;
    std::uint32_t Count;
    std::uint8_t Value[4];  // the value itself, or its offset
  };
  void Add(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const std::vector<std::uint8_t>& bytes);
  void PadToEven();

  TByteSink& sink_;
  std::vector<TEntry> entries_;
};

}  // namespace pictaro::tiff
