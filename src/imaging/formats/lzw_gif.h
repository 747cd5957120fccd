#pragma once
// LZW coding of GIF image data: codes least significant bit first, a
// minimum code size byte in front, the codes cut into length-prefixed
// sub-blocks and a zero-length block at the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/read_error.h"

namespace pictaro {

// Decodes the image data of one frame into `indices` (width x height bytes,
// rows top to bottom; interlaced frames are put back in row order). `pos` is
// the position of the minimum code size byte in `file`. On success
// and moves `pos` past the terminating empty sub-block (or to the end of the
// file when it has none). On failure returns the reason and leaves `pos`
// unchanged; the indices decoded so far stay, the rest are 0. Data that ends
// before every pixel has its index is a failure.
TCodecStatus LzwDecodeGif(std::span<const std::uint8_t> file, std::size_t& pos, int width, int height, bool interlaced,
                          std::span<std::uint8_t> indices);

// Appends the image data of one frame: the code size byte (max(bits, 2)),
// the sub-blocks and the terminator. `indices` holds width x height bytes,
// rows top to bottom; with `interlaced` they are coded in the four passes.
void LzwEncodeGif(std::span<const std::uint8_t> indices, int width, int height, int bits, bool interlaced,
                  std::vector<std::uint8_t>& out);

}  // namespace pictaro
