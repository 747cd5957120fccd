#pragma once
// How a format's reader and writer meet the engine. A reader gets the whole
// file as bytes and fills a fresh image; a writer streams into a sink. Both
// report format errors by returning a TCodecStatus (a code and its detail)
// and never throw for them; file-system failures throw FileError.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/format_params.h"
#include "imaging/limits.h"
#include "imaging/read_error.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

// Takes a picture row by row as a reader decodes it, so the whole picture
// never needs to be in memory. Readers that can deliver rows in order offer
// them; the others (and those whose layout needs the whole picture) ignore
// the sink and fill the image as usual.
class TRowSink {
 public:
  virtual ~TRowSink() = default;
  // Called once the headers are read (the record filled as for a header-only
  // read), with the size the image would have and whether the reader gives
  // it an alpha plane. True: the reader passes every row to Row, top to
  // bottom, and leaves Image and Alpha empty; false: it decodes as usual.
  virtual bool Begin(const TFormatParams& params, int width, int height, bool alpha) = 0;
  // Row y: width pixels of blue, green, red; `alpha` width bytes, null when
  // the row is opaque (or there is no alpha plane).
  virtual void Row(int y, const std::uint8_t* bgr, const std::uint8_t* alpha) = 0;
  // After a read that succeeded with every row taken: the picture the sink
  // made of them.
  virtual void Finish(TWorkBitmap& image, TAlphaMask& alpha) = 0;
};

// What a reader produces. When it returns an error after allocating `Image`,
// the rows decoded so far stay and the component takes the image.
struct TDecodeTarget {
  TWorkBitmap Image;
  TAlphaMask Alpha;  // left empty when the format gives no alpha plane
  // Set by the caller: the reader fills the record from the headers (size,
  // depth, palette, the format's own fields) and returns before decoding or
  // allocating any pixels, leaving Image and Alpha empty.
  bool HeaderOnly = false;
  // What the decoder noticed but read past (a library's warnings, data
  // missing after the last row): the picture is usable, the run's log says
  // so. A few at most per file.
  std::vector<std::string> Warnings;
  // Set by the caller: a sink offered the rows of 24-bit pictures (null:
  // none). Started is set by the reader when the sink took the picture.
  TRowSink* Rows = nullptr;
  bool Started = false;
};

// Adds a warning unless the target already holds the most worth keeping;
// a broken file can make a library warn once per row.
void AddWarning(TDecodeTarget& out, std::string text);

// Output of a writer; buffered, with positioned writes for formats that fill
// in offsets after the data.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(const void* data, std::size_t size) = 0;
  virtual std::uint64_t Position() const = 0;
  // Overwrites bytes already written at `offset`.
  virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;

  void Byte(std::uint8_t b) { Write(&b, 1); }
  void Le16(std::uint16_t v) {
    std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    Write(b, 2);
  }
  void Le32(std::uint32_t v) {
    std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    Write(b, 4);
  }
};

using TReaderFn = TCodecStatus (*)(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                                   TDecodeTarget& out);
// `image` is 1-bit or 24-bit; `alpha` is null when the image has no alpha plane.
using TWriterFn = TCodecStatus (*)(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params,
                                   TByteSink& sink);

struct TCodec {
  const char* Name;   // "JPEG", "PNG", ...
  int FileType;       // TFileType code set after a successful read
  TReaderFn Read;     // null: this build cannot read the format
  TWriterFn Write;    // null: this build cannot write the format
};

// The codec of a path's extension (compared ignoring case), or null.
const TCodec* CodecForPath(const std::string& path);

// The codecs by name, for the format-specific saves.
const TCodec& JpegCodec();
const TCodec& PngCodec();
const TCodec& BmpCodec();
const TCodec& GifCodec();
const TCodec& PcxCodec();
const TCodec& TiffCodec();
const TCodec& WebpCodec();
const TCodec& AvifCodec();
const TCodec& HeicCodec();

}  // namespace pictaro
