#pragma once
// The engine's four LZW coders, as one constant table. It is built at
// compile time and never changes, so any number of image components may use
// it at once.
#include "imaging/formats/lzw_gif.h"
#include "imaging/formats/lzw_tiff.h"

namespace pictaro {

struct TLzwCoders {
  decltype(&LzwDecodeGif) DecodeGif;
  decltype(&LzwEncodeGif) EncodeGif;
  decltype(&LzwDecodeTiff) DecodeTiff;
  decltype(&LzwEncodeTiff) EncodeTiff;
};

inline constexpr TLzwCoders kLzwCoders{LzwDecodeGif, LzwEncodeGif, LzwDecodeTiff, LzwEncodeTiff};

}  // namespace pictaro
