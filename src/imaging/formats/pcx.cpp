// PCX reading: 1 bit x 1 plane, 4 bits x 1 plane, 8 bits x 1 plane with the
// palette at the end of the file, 8 bits x 3 planes, 1 bit x 4 planes (EGA),
// raw or run-length coded.
#include "imaging/formats/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/formats/le_reader.h"
#include "imaging/formats/resolution.h"

namespace pictaro {
namespace {

// Header fields are read at fixed offsets within these 128 bytes, and pixel data starts right
// after them.
constexpr std::size_t kHeaderSize = 128;
// 256 colours x 3 bytes, taken from the end of the file for 8-bit single-plane images.
constexpr std::size_t kEndPaletteSize = 768;

struct TPcxHeader {
  int Version = 0;
  int Encoding = 0;
  int Bits = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  int DpiX = 0;
  int DpiY = 0;
  std::array<TRGB, 16> Palette{};
  int Planes = 0;
  std::size_t BytesPerLine = 0;
};

TCodecStatus ReadHeader(std::span<const std::uint8_t> file, TPcxHeader& h) {
  if (file.size() < kHeaderSize) return {TReadError::BadSignature, "not a PCX file: shorter than its header"};
  TLeReader in(file);
  if (in.U8() != 10) return {TReadError::BadSignature, "not a PCX file: wrong manufacturer byte"};
  h.Version = in.U8();
  h.Encoding = in.U8();
  h.Bits = in.U8();
  const int xMin = in.Le16(), yMin = in.Le16(), xMax = in.Le16(), yMax = in.Le16();
  // Computed in 64 bits, so xMin 10 with xMax 5 gives -4 without overflow, and CheckImageSize in
  // CheckLayout then judges the size.
  h.Width = std::int64_t(xMax) - xMin + 1;
  h.Height = std::int64_t(yMax) - yMin + 1;
  h.DpiX = in.Le16();
  h.DpiY = in.Le16();
  // The 16-colour header palette, 48 bytes, used by the 1-bit, 4-bit and EGA layouts.
  for (auto& c : h.Palette) {
    const std::uint8_t r = in.U8(), g = in.U8(), b = in.U8();
    c = MakeRGB(r, g, b);
  }
  in.U8();  // reserved
  h.Planes = in.U8();
  h.BytesPerLine = in.Le16();
  // Only depths above 8 are refused here; a bad pairing of bits and planes becomes TLayout::None
  // and is refused by CheckLayout.
  if (h.Bits > 8)
    return {TReadError::Unsupported, "unsupported PCX file: " + std::to_string(h.Bits) + " bits per pixel"};
  if (h.Encoding != 0 && h.Encoding != 1)
    return {TReadError::Unsupported, "unsupported PCX encoding " + std::to_string(h.Encoding)};
  return {};
}

enum class TLayout { Bilevel, Nibbles, Indexed, Rgb, Ega, None };

TLayout LayoutOf(const TPcxHeader& h) {
  if (h.Bits == 1 && h.Planes == 1) return TLayout::Bilevel;
  if (h.Bits == 4 && h.Planes == 1) return TLayout::Nibbles;
  if (h.Bits == 8 && h.Planes == 1) return TLayout::Indexed;
  if (h.Bits == 8 && h.Planes == 3) return TLayout::Rgb;
  if (h.Bits == 1 && h.Planes == 4) return TLayout::Ega;
  return TLayout::None;
}

// Scan lines from raw or run-length data; a run may continue into the next line.
class TScanLines {
 public:
  TScanLines(std::span<const std::uint8_t> data, bool rle) : data_(data), rle_(rle) {}
  // Fills `line`; false when the data ends first.
  bool Next(std::span<std::uint8_t> line) {
    std::size_t i = 0;
    while (i < line.size()) {
      if (runLeft_ > 0) {
        const std::size_t n = std::min(runLeft_, line.size() - i);
        std::memset(line.data() + i, runValue_, n);
        i += n;
        runLeft_ -= n;
        continue;
      }
      if (pos_ >= data_.size()) return false;
      const std::uint8_t b = data_[pos_++];
      // With RLE, a byte of 192 or more is a run code whose low six bits give the count: 0xC5
      // writes the next byte 5 times. 0xC0 consumes its value and writes nothing.
      if (!rle_ || b < 192) {
        line[i++] = b;
        continue;
      }
      if (pos_ >= data_.size()) return false;
      runLeft_ = b & 63;
      runValue_ = data_[pos_++];
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool rle_;
  std::size_t pos_ = 0;
  std::size_t runLeft_ = 0;
  std::uint8_t runValue_ = 0;
};

// Writes one 24-bit pixel in blue, green, red order.
void PutColor(std::uint8_t* dst, std::size_t x, TRGB c) {
  dst[3 * x] = c.b;
  dst[3 * x + 1] = c.g;
  dst[3 * x + 2] = c.r;
}

void DecodeRow(TLayout layout, const std::uint8_t* lines, std::size_t bpl, std::size_t w,
               const std::vector<TRGB>& palette, std::uint8_t* dst) {
  // An index beyond the palette falls back to entry 0, or to the value-initialised colour when the
  // palette is empty.
  auto color = [&palette](std::size_t i) { return i < palette.size() ? palette[i] : palette.empty() ? TRGB{} : palette[0]; };
  switch (layout) {
    case TLayout::Bilevel: {
      const std::size_t n = (w + 7) / 8;
      std::memcpy(dst, lines, n);
      // Clears the padding bits past the width: w = 10 gives n = 2 and a mask of 0xC0, which keeps
      // two bits of the last byte.
      if (w % 8) dst[n - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
      break;
    }
    case TLayout::Nibbles:
      // Even x takes the high nibble and odd x the low one.
      for (std::size_t x = 0; x < w; ++x) PutColor(dst, x, color((x & 1) ? lines[x / 2] & 15 : lines[x / 2] >> 4));
      break;
    case TLayout::Indexed:
      for (std::size_t x = 0; x < w; ++x) PutColor(dst, x, color(lines[x]));
      break;
    case TLayout::Rgb:
      // The red, green and blue planes are each bpl bytes apart within the row buffer.
      for (std::size_t x = 0; x < w; ++x) PutColor(dst, x, MakeRGB(lines[x], lines[bpl + x], lines[2 * bpl + x]));
      break;
    case TLayout::Ega:
      for (std::size_t x = 0; x < w; ++x) {
        std::size_t index = 0;
        for (std::size_t plane = 0; plane < 4; ++plane)
          index |= std::size_t((lines[plane * bpl + x / 8] >> (7 - x % 8)) & 1) << plane;
        PutColor(dst, x, color(index));
      }
      break;
    case TLayout::None:
      break;
  }
}

// Palette fields of the record; the colours a row's indices name.
TCodecStatus SetPalette(std::span<const std::uint8_t> file, const TPcxHeader& h, TLayout layout, TFormatParams& params,
                        std::size_t& dataEnd) {
  // dataEnd defaults to the whole file, and it is only moved back when a 256-colour palette marker
  // is found.
  params.ColorMap.clear();
  dataEnd = file.size();
  if (layout == TLayout::Indexed) {
    if (file.size() < kHeaderSize + kEndPaletteSize)
      return {TReadError::Truncated, "truncated PCX file: no room for the 256-colour palette"};
    const std::size_t at = file.size() - kEndPaletteSize;
    for (std::size_t i = 0; i < 256; ++i)
      params.ColorMap.push_back(MakeRGB(file[at + 3 * i], file[at + 3 * i + 1], file[at + 3 * i + 2]));
    // The palette and its 0x0C mark are not pixel data.
    if (at > kHeaderSize && file[at - 1] == 0x0C) dataEnd = at - 1;
  } else if (layout == TLayout::Ega) {
    params.ColorMap.assign(h.Palette.begin(), h.Palette.end());
    // These overwrite the 1 bit x 4 planes that ReadPcx stores before calling SetPalette, so an
    // EGA image is described as 4-bit single-sample.
    params.BitsPerSample = 4;
    params.SamplesPerPixel = 1;
  } else if (layout != TLayout::Rgb) {
    // Bilevel takes 2 header colours and Nibbles 16; Rgb gets no colour map.
    params.ColorMap.assign(h.Palette.begin(), h.Palette.begin() + (1 << h.Bits));
  }
  params.ColorMapCount = static_cast<int>(params.ColorMap.size());
  return {};
}

TCodecStatus CheckLayout(const TPcxHeader& h, TLayout layout, const TLimits& limits) {
  if (layout == TLayout::None)
    return {TReadError::Unsupported, "unsupported PCX layout: " + std::to_string(h.Bits) +
                                         (h.Bits == 1 ? " bit x " : " bits x ") + std::to_string(h.Planes) +
                                         (h.Planes == 1 ? " plane" : " planes")};
  TCodecStatus error = CheckImageSize(h.Width, h.Height, limits);
  if (error.Failed()) return error;
  // Counted per plane with Bits alone, since each plane has its own line: width 13 at 1 bit needs
  // 2 bytes.
  const std::uint64_t needed = (static_cast<std::uint64_t>(h.Width) * static_cast<std::uint64_t>(h.Bits) + 7) / 8;
  if (h.BytesPerLine < needed)
    return {TReadError::Corrupt, "PCX bytes per line (" + std::to_string(h.BytesPerLine) +
                                     ") too small for the width " + std::to_string(h.Width)};
  return {};
}

}  // namespace

TCodecStatus ReadPcx(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out) {
  TPcxHeader h;
  TCodecStatus error = ReadHeader(file, h);
  if (error.Failed()) return error;
  const TLayout layout = LayoutOf(h);
  error = CheckLayout(h, layout, limits);
  if (error.Failed()) return error;
  params.Width = static_cast<int>(h.Width);
  params.Height = static_cast<int>(h.Height);
  // If either resolution is zero, both fall back to the screen resolution.
  const bool noDpi = h.DpiX == 0 || h.DpiY == 0;
  params.DpiX = noDpi ? kScreenDpi : ClampDpi(h.DpiX);
  params.DpiY = noDpi ? kScreenDpi : ClampDpi(h.DpiY);
  params.BitsPerSample = h.Bits;
  params.SamplesPerPixel = h.Planes;
  params.PcxVersion = h.Version;
  std::size_t dataEnd = 0;
  error = SetPalette(file, h, layout, params, dataEnd);
  // A header-only read stops here, after the colour map but before any allocation.
  if (error.Failed() || out.HeaderOnly) return error;
  out.Image.Allocate(params.Width, params.Height, layout == TLayout::Bilevel ? pf1Bit : pf24Bit);
  // The pixel data runs from the end of the header to dataEnd, so an 8-bit file's end palette is
  // not decoded as pixels.
  TScanLines lines(file.subspan(kHeaderSize, dataEnd - kHeaderSize), h.Encoding == 1);
  // One buffer holds every plane of a row, each BytesPerLine long, at the offsets DecodeRow reads.
  std::vector<std::uint8_t> row(h.BytesPerLine * static_cast<std::size_t>(h.Planes));
  const auto w = static_cast<std::size_t>(h.Width);
  for (int y = 0; y < params.Height; ++y) {
    if (!lines.Next(row))
      return {TReadError::Truncated, "truncated PCX data: scan lines end at row " + std::to_string(y)};
    DecodeRow(layout, row.data(), h.BytesPerLine, w, params.ColorMap, out.Image.Row(y));
  }
  return {};
}

}  // namespace pictaro
