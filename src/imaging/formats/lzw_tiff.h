#pragma once
// LZW coding of TIFF strips (compression 5): codes most significant bit
// first, 9 to 12 bits wide, the width growing one code earlier than in GIF
// ("early change"), Clear 256, End 257. Strips of writers before TIFF 6.0
// ("old-style" LZW: codes least significant bit first, widening as in GIF)
// are read too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/read_error.h"

namespace pictaro {

// Decodes one strip (or tile) into `out`, which is resized to `expected`
// bytes first; codes after the `expected`-th byte are not read. Succeeds
// when all `expected` bytes were decoded. Otherwise returns why (Corrupt for
// a bad code or a table overflow, Truncated for data ending early) and `out` is shrunk to the bytes
// decoded before the fault, so whole rows among them can still be used.
// The caller bounds `expected`.
TCodecStatus LzwDecodeTiff(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::size_t expected);

// The LZW code of `in` as one strip: Clear, the codes, End, zero bits to the
// byte boundary.
std::vector<std::uint8_t> LzwEncodeTiff(std::span<const std::uint8_t> in);

}  // namespace pictaro
