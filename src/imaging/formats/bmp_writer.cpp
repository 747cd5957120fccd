// BMP writing: 1, 4, 8 or 24 bits by the record's bit depth, 12-, 40- or
// 64-byte information header, RLE8/RLE4 when asked for.
#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/formats/bmp.h"
#include "imaging/formats/bmp_rle.h"
#include "imaging/formats/palette_image.h"
#include "imaging/formats/resolution.h"
#include "imaging/pixel_convert.h"

namespace pictaro {
namespace {

// Holds everything the header writer needs, decided once from the request and the image size
// before any bytes are written.
struct TBmpLayout {
  int Bits = 24;
  int InfoSize = 40;     // 12, 40 or 64
  int Compression = 0;   // 0 none, 1 RLE8, 2 RLE4
  std::int32_t XPelsPerMeter = 0;
  std::int32_t YPelsPerMeter = 0;
  int Width = 0;
  int Height = 0;
  std::vector<TRGB> Palette;
};

// Little-endian byte builder, since BMP stores every multi-byte field that way.
class TBytes {
 public:
  void U16(std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  std::vector<std::uint8_t> b;
};

TBmpLayout LayoutFor(const TWorkBitmap& image, const TFormatParams& params) {
  TBmpLayout l;
  // One- and four-bit samples keep those depths. Otherwise one sample per pixel gives 8 bits and
  // anything else gives 24, so 8 bits with 3 samples gives 24.
  l.Bits = params.BitsPerSample == 1 ? 1 : params.BitsPerSample == 4 ? 4 : params.SamplesPerPixel == 1 ? 8 : 24;
  // Version 2 selects the 12-byte OS/2 header, 3 selects the 64-byte one, and any other value
  // selects 40 bytes.
  l.InfoSize = params.BmpVersion == 2 ? 12 : params.BmpVersion == 3 ? 64 : 40;
  // Run-length coding is written only for 8- and 4-bit images whose header has a compression
  // field; every other case stays uncompressed.
  if (params.BmpCompression == 1 && l.InfoSize != 12) l.Compression = l.Bits == 8 ? 1 : l.Bits == 4 ? 2 : 0;
  l.XPelsPerMeter = PixelsPerMetreFromDpi(params.DpiX);
  l.YPelsPerMeter = PixelsPerMetreFromDpi(params.DpiY);
  l.Width = image.Width();
  l.Height = image.Height();
  return l;
}

// File header, information header and palette.
std::vector<std::uint8_t> Headers(const TBmpLayout& l, std::uint32_t fileSize, std::uint32_t imageSize) {
  const std::uint32_t entrySize = l.InfoSize == 12 ? 3 : 4;
  // Pixel data begins after the 14-byte file header, the information header and the palette. A
  // 40-byte header with 256 four-byte entries gives 1078.
  const auto dataOffset = static_cast<std::uint32_t>(14 + l.InfoSize + l.Palette.size() * entrySize);
  TBytes h;
  h.b = {'B', 'M'};
  h.U32(fileSize);
  h.U32(0);
  h.U32(dataOffset);
  h.U32(static_cast<std::uint32_t>(l.InfoSize));
  if (l.InfoSize == 12) {
    h.U16(static_cast<std::uint32_t>(l.Width));
    h.U16(static_cast<std::uint32_t>(l.Height));
    h.U16(1);
    h.U16(static_cast<std::uint32_t>(l.Bits));
  } else {
    const std::uint32_t colors = l.Bits == 24 ? 0 : 1u << l.Bits;
    h.U32(static_cast<std::uint32_t>(l.Width));
    h.U32(static_cast<std::uint32_t>(l.Height));
    h.U16(1);
    h.U16(static_cast<std::uint32_t>(l.Bits));
    h.U32(static_cast<std::uint32_t>(l.Compression));
    h.U32(imageSize);
    h.U32(static_cast<std::uint32_t>(l.XPelsPerMeter));
    h.U32(static_cast<std::uint32_t>(l.YPelsPerMeter));
    h.U32(colors);
    h.U32(l.Bits == 24 ? 16777216u : colors);  // colours important
    // The fields above fill 40 bytes, so for the 64-byte header the remaining 24 bytes are zeros.
    h.b.resize(14 + static_cast<std::size_t>(l.InfoSize), 0);
  }
  for (const TRGB& c : l.Palette) {
    h.b.insert(h.b.end(), {c.b, c.g, c.r});
    if (entrySize == 4) h.b.push_back(0);
  }
  return h.b;
}

// One row of palette indices as stored: packed to 1, 4 or 8 bits, padded to 4 bytes.
void PackRow(std::span<const std::uint8_t> indices, int bits, std::vector<std::uint8_t>& row) {
  const std::size_t n = indices.size();
  // Rows round up to whole 32-bit words: 10 pixels at 1 bit take 4 bytes, and 9 pixels at 8 bits
  // take 12.
  row.assign((n * static_cast<std::size_t>(bits) + 31) / 32 * 4, 0);
  if (bits == 1) {
    PackBits(indices, row.data());
  } else if (bits == 4) {
    // The first pixel of each pair goes in the high nibble.
    for (std::size_t x = 0; x < n; ++x) row[x / 2] |= static_cast<std::uint8_t>((indices[x] & 15) << ((x & 1) ? 0 : 4));
  } else {
    std::copy(indices.begin(), indices.end(), row.begin());
  }
}

std::uint64_t WriteIndexedRows(const TPaletteImage& pixels, const TBmpLayout& l, TByteSink& sink) {
  std::uint64_t written = 0;
  std::vector<std::uint8_t> row;
  // Rows are written bottom row first, which a positive header height tells readers to expect.
  for (int y = l.Height - 1; y >= 0; --y) {
    row.clear();
    if (l.Compression != 0)
      EncodeBmpRleRow(pixels.Row(y), l.Compression == 2, row);
    else
      PackRow(pixels.Row(y), l.Bits, row);
    // The last row written carries the end-of-bitmap mark 0 1 after its end-of-line pair.
    if (l.Compression != 0 && y == 0) row.insert(row.end(), {0, 1});  // end of bitmap
    sink.Write(row.data(), row.size());
    written += row.size();
  }
  return written;
}

std::uint64_t WriteRgbRows(const TWorkBitmap& image, TByteSink& sink) {
  TWorkBitmap expanded;
  const TWorkBitmap* source = &As24Bit(image, expanded);
  // The engine's 24-bit rows are padded to 4 bytes, as BMP rows are.
  for (int y = source->Height() - 1; y >= 0; --y) sink.Write(source->Row(y), source->RowBytes());
  return static_cast<std::uint64_t>(source->RowBytes()) * static_cast<std::uint64_t>(source->Height());
}

}  // namespace

TCodecStatus WriteBmp(const TWorkBitmap& image, const TAlphaMask*, TFormatParams& params, TByteSink& sink) {
  TBmpLayout l = LayoutFor(image, params);
  // The OS/2 header stores width and height in 16 bits each.
  if (l.InfoSize == 12 && (l.Width > 0xFFFF || l.Height > 0xFFFF))
    return {TReadError::TooLarge,
            "image too large for the OS/2 BMP header: " + std::to_string(l.Width) + " x " + std::to_string(l.Height)};
  std::unique_ptr<TPaletteImage> pixels;
  if (l.Bits != 24) {
    pixels = std::make_unique<TPaletteImage>(image, l.Bits);
    l.Palette = pixels->Palette();
    // The chosen palette is handed back to the caller through params.
    params.ColorMap = l.Palette;
    params.ColorMapCount = static_cast<int>(l.Palette.size());
  }
  const std::uint64_t start = sink.Position();
  // Headers are written twice. The first pass uses zero sizes to reserve room, and the second
  // writes over the same bytes once the data size is known; their length does not depend on the
  // sizes.
  const std::vector<std::uint8_t> placeholder = Headers(l, 0, 0);
  sink.Write(placeholder.data(), placeholder.size());
  const std::uint64_t dataSize = pixels ? WriteIndexedRows(*pixels, l, sink) : WriteRgbRows(image, sink);
  const std::uint64_t fileSize = placeholder.size() + dataSize;
  if (fileSize > 0xFFFFFFFFu) return {TReadError::TooLarge, "image too large for BMP: more than 4 GB of pixel data"};
  const std::vector<std::uint8_t> headers =
      Headers(l, static_cast<std::uint32_t>(fileSize), static_cast<std::uint32_t>(dataSize));
  sink.WriteAt(start, headers.data(), headers.size());
  return {};
}

}  // namespace pictaro
