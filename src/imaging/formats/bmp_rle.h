#pragma once
// Run-length coding of BMP pixel indices (RLE8 on bytes, RLE4 on nibbles).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/read_error.h"

namespace pictaro {

// Decodes run-length data into `indices` (width x height bytes, one index
// per pixel, rows in file order: row 0 is the first row the data codes).
// Everything stays inside the image: runs, literals and moves past the end
// of a row are cut there, past the last row decoding ends. Pixels the data
// does not reach keep their value. Returns Truncated when the data ends
// before the end-of-bitmap mark with rows still to come.
TCodecStatus DecodeBmpRle(std::span<const std::uint8_t> data, bool rle4, int width, int height,
                          std::span<std::uint8_t> indices);

// Appends one row of indices (each below 16 for RLE4) in run-length code,
// ending with the end-of-line pair 0 0.
void EncodeBmpRleRow(std::span<const std::uint8_t> row, bool rle4, std::vector<std::uint8_t>& out);

}  // namespace pictaro
