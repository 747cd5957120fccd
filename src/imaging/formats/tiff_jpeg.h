#pragma once
// JPEG data inside TIFF files, through libjpeg: the strips or tiles of
// compression 7 (each a JPEG stream, abbreviated ones completed by the
// tables of tag 347) and the single interchange stream of old-style JPEG.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "imaging/formats/tiff_tags.h"
#include "imaging/read_error.h"

namespace pictaro::tiff {

// Receives decoded rows: `pixels` holds `width` pixels of `components`
// bytes each (1 gray, 3 RGB, 4 CMYK as stored).
using TJpegRowFn = void (*)(void* context, std::uint32_t row, const std::uint8_t* pixels, std::uint32_t width,
                            int components);

class TTiffJpegDecoder {
 public:
  TTiffJpegDecoder();
  ~TTiffJpegDecoder();
  TTiffJpegDecoder(const TTiffJpegDecoder&) = delete;
  TTiffJpegDecoder& operator=(const TTiffJpegDecoder&) = delete;

  // Prepares for the image's chunks: colour handling from the photometric
  // interpretation, and the shared tables when the file has them.
  TCodecStatus Start(const TTiffTags& tags);

  // Decodes one JPEG stream whose picture may be at most `maxWidth` x
  // `maxRows` (larger streams are refused before anything is allocated) and
  // hands at most `rows` rows to `fn`. Fails with the reason decoding
  // stopped; rows handed out before stay valid.
  TCodecStatus Decode(std::span<const std::uint8_t> data, std::uint32_t maxWidth, std::uint32_t maxRows,
                      std::uint32_t rows, TJpegRowFn fn, void* context);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace pictaro::tiff
