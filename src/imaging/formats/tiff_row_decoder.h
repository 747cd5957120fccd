#pragma once
// Decompression of one TIFF strip or tile, row by row, for every
// compression except JPEG (which decodes to pixels, see tiff_jpeg.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/formats/tiff_tags.h"
#include "imaging/read_error.h"

namespace pictaro::tiff {

class TRowDecoder {
 public:
  virtual ~TRowDecoder() = default;
  // The next row of the chunk (RowBytes bytes), or null when it cannot be
  // decoded; Error() then says why. The bytes stay valid until the next call.
  virtual const std::uint8_t* NextRow() = 0;
  const TCodecStatus& Error() const { return error_; }

 protected:
  TCodecStatus error_;
};

struct TChunkShape {
  std::size_t RowBytes = 0;  // bytes of one decoded row
  std::uint32_t Width = 0;   // pixels per row
  std::uint32_t Rows = 0;    // rows in the chunk
  // Decoders that decode a whole chunk at once (LZW) do it here, so one
  // buffer serves every chunk of a plane; it must outlive the decoder.
  std::vector<std::uint8_t>* Buffer = nullptr;
};

// True when the reader has a decompressor for the compression code.
bool CanDecompress(std::uint32_t compression);

// A decoder for the chunk `data` of an image with the given fields. Data
// stored with fill order 2 is bit-reversed first.
std::unique_ptr<TRowDecoder> MakeRowDecoder(const TTiffTags& tags, std::span<const std::uint8_t> data,
                                            const TChunkShape& shape);

}  // namespace pictaro::tiff
