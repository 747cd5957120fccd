#pragma once
// Encoder of CCITT bilevel data (ITU-T T.4 and T.6) for one TIFF strip.
#include <cstdint>
#include <vector>

#include "imaging/formats/ccitt_decode.h"
#include "imaging/formats/msb_bit_writer.h"

namespace pictaro::ccitt {

class TCcittEncoder {
 public:
  // Group3 rows are each preceded by an end-of-line code; with
  // `twoDimensional` a tag bit follows it (1 for the first row, coded
  // one-dimensionally, 0 for the later rows, coded against the row above).
  TCcittEncoder(int width, TScheme scheme, bool twoDimensional);

  // Codes one row (ceil(width / 8) bytes, black = 1).
  void EncodeRow(const std::uint8_t* row);
  // Ends the strip: the closing end-of-line codes of the scheme and zero
  // bits up to a whole byte.
  void Finish();
  // Completed bytes; take them out and clear the buffer as they come.
  std::vector<std::uint8_t>& Bytes() { return bits_.Bytes(); }

 private:
  void Encode1D();
  void Encode2D();
  void PutRun(int run, bool white);

  TMsbBitWriter bits_;
  int width_;
  TScheme scheme_;
  bool twoDimensional_;
  bool firstRow_ = true;
  std::vector<int> reference_;  // changes of the row above, then sentinels
  std::vector<int> current_;
};

}  // namespace pictaro::ccitt
