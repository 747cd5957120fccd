#pragma once
// Decoder of CCITT bilevel data (ITU-T T.4 and T.6) as TIFF stores it: one
// strip at a time, row by row. A row that cannot be decoded (an invalid
// code, a colour change going backwards, data ending early) is reported and
// decoding stops there.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/formats/msb_bit_reader.h"

namespace pictaro::ccitt {

enum class TScheme {
  ModifiedHuffman,  // one-dimensional rows, each starting on a byte boundary, no end-of-line codes
  Group3,           // end-of-line codes before rows; with TwoDimensional a tag bit chooses 1-D or 2-D
  Group4,           // every row two-dimensional, no end-of-line codes
};

class TCcittDecoder {
 public:
  TCcittDecoder(std::span<const std::uint8_t> data, int width, TScheme scheme, bool twoDimensional);

  // Decodes the next row into `row` (ceil(width / 8) bytes, black = 1).
  // Returns false when the row cannot be decoded.
  bool DecodeRow(std::uint8_t* row);

 private:
  bool Decode1D();
  bool Decode2D();
  bool ReadRun(bool white, int& run);
  void SkipEol();
  bool SkipOneEol();
  void Push(int position);
  void FinishRow();

  TMsbBitReader bits_;
  int width_;
  TScheme scheme_;
  bool twoDimensional_;
  std::vector<int> reference_;  // changes of the previous row, then three sentinels at the width
  std::vector<int> current_;
};

}  // namespace pictaro::ccitt
