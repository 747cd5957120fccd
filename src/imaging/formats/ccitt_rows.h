#pragma once
// A bilevel row as CCITT coding sees it: the positions of its changing
// elements. Rows are packed most significant bit first with black = 1 (the
// TIFF sample value of black under white-is-zero); a row starts white.
#include <cstdint>
#include <vector>

namespace pictaro::ccitt {

// The positions where the colour changes, in order: changes[0] is the first
// black pixel, changes[1] the first white pixel after it, and so on.
void RowChanges(const std::uint8_t* row, int width, std::vector<int>& changes);

// Writes a row of `width` pixels (ceil(width / 8) bytes) from its changing
// elements; positions at or beyond the width end the row.
void FillRow(const std::vector<int>& changes, int width, std::uint8_t* row);

// Sets bits [from, to) of a row to 1.
void SetBitRange(std::uint8_t* row, int from, int to);

}  // namespace pictaro::ccitt
