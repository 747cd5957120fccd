#pragma once
// Compression of the single strip the TIFF writer produces, row by row,
// straight into the output.
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/codec.h"

namespace pictaro::tiff {

class TStripEncoder {
 public:
  virtual ~TStripEncoder() = default;
  virtual void Row(std::span<const std::uint8_t> row) = 0;
  virtual void Finish() = 0;
};

// `compression` is the TIFF code (1, 2, 3, 4, 5 or 32773); CCITT codes
// take rows of `width` 1-bit pixels, black = 1, and `t4Options` bit 0
// chooses two-dimensional Group 3 coding.
std::unique_ptr<TStripEncoder> MakeStripEncoder(std::uint32_t compression, std::uint32_t t4Options, int width,
                                                TByteSink& sink);

}  // namespace pictaro::tiff
