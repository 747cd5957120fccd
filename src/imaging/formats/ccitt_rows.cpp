/*
 * Converts a packed bilevel row to and from the positions where its colour changes. RowChanges
 * walks the row one change at a time. FillRow clears the row and sets each black run through
 * SetBitRange, reading the list as run starts and ends in turn.
 */
#include "imaging/formats/ccitt_rows.h"

#include <bit>
#include <cstring>

namespace pictaro::ccitt {

void RowChanges(const std::uint8_t* row, int width, std::vector<int>& changes) {
  changes.clear();
  int x = 0;
  bool black = false;
  while (x < width) {
    // Find the next pixel of the other colour, a byte at a time where the
    // byte is all of the current colour.
    std::uint8_t skip = black ? 0xFF : 0x00;
    while (x < width) {
      int bit = x & 7;
      // XOR with the current colour's byte turns that colour's pixels to 0, so a non-zero byte
      // holds the next change, and shifting by the bit offset drops the pixels before x. For
      // example, x = 10 with byte 0x08 shifts to 0x20, which has two leading zeros, so the change
      // is at 12.
      std::uint8_t byte = std::uint8_t(row[x >> 3] ^ skip);
      byte = std::uint8_t(byte << bit);
      if (byte == 0) {
        x += 8 - bit;
        continue;
      }
      x += std::countl_zero(byte);
      break;
    }
    // Padding bits past the width can look like a change, so the scan stops at the width instead.
    if (x >= width) break;
    changes.push_back(x);
    black = !black;
  }
}

void SetBitRange(std::uint8_t* row, int from, int to) {
  if (from >= to) return;
  int first = from >> 3;
  int last = (to - 1) >> 3;
  std::uint8_t head = std::uint8_t(0xFF >> (from & 7));
  std::uint8_t tail = std::uint8_t(0xFF << (7 - ((to - 1) & 7)));
  if (first == last) {
    row[first] |= std::uint8_t(head & tail);
    return;
  }
  row[first] |= head;
  if (last > first + 1) std::memset(row + first + 1, 0xFF, std::size_t(last - first - 1));
  row[last] |= tail;
}

void FillRow(const std::vector<int>& changes, int width, std::uint8_t* row) {
  std::memset(row, 0, std::size_t((width + 7) / 8));
  for (std::size_t i = 0; i < changes.size(); i += 2) {
    int from = changes[i];
    if (from >= width) break;
    int to = i + 1 < changes.size() ? changes[i + 1] : width;
    SetBitRange(row, from, to < width ? to : width);
  }
}

}  // namespace pictaro::ccitt
