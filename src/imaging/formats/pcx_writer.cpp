// PCX writing: 1 bit x 1 plane, 4 or 8 bits x 1 plane through a palette, or
// 8 bits x 3 planes; run-length coded unless the record says otherwise.
#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/formats/palette_image.h"
#include "imaging/formats/pcx.h"
#include "imaging/formats/resolution.h"
#include "imaging/pixel_convert.h"

namespace pictaro {
namespace {

// The output form: the depth, the bits per plane pixel, the plane count and the even line length.
struct TPcxLayout {
  int Depth = 24;  // 1, 4, 8 or 24
  int Bits = 8;    // per pixel per plane
  int Planes = 3;
  std::size_t BytesPerLine = 0;
};

// Bits of the output: one when the record's samples are single bits, else
// bits x samples; depths PCX cannot hold this way (2, 16, 48 ...) become 24.
TPcxLayout LayoutFor(const TFormatParams& params, int width) {
  TPcxLayout l;
  // Examples: 8 x 1 gives 8, 8 x 3 gives 24, 2 x 1 gives 2, which becomes 24, and 16 x 3 gives 48,
  // which also becomes 24.
  const int depth = params.BitsPerSample == 1 ? 1 : params.BitsPerSample * params.SamplesPerPixel;
  l.Depth = depth == 1 || depth == 4 || depth == 8 ? depth : 24;
  l.Bits = l.Depth == 24 ? 8 : l.Depth;
  l.Planes = l.Depth == 24 ? 3 : 1;
  const auto w = static_cast<std::size_t>(width);
  l.BytesPerLine = l.Depth == 1 ? (w + 7) / 8 : l.Depth == 4 ? (w + 1) / 2 : w;
  // Lines are rounded up to even: width 13 at depth 8 gives 14, and width 20 at depth 1 gives 3
  // and then 4.
  l.BytesPerLine += l.BytesPerLine & 1;
  return l;
}

void Le16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::vector<std::uint8_t> Header(const TPcxLayout& l, const TFormatParams& params, int width, int height,
                                 const std::vector<TRGB>& palette) {
  std::vector<std::uint8_t> h{10, static_cast<std::uint8_t>(params.PcxVersion),
                              static_cast<std::uint8_t>(params.PcxCompression ? 1 : 0),
                              static_cast<std::uint8_t>(l.Bits)};
  // The window starts at 0,0, so the maxima are width - 1 and height - 1, which the reader turns
  // back into the size.
  Le16(h, 0);
  Le16(h, 0);
  Le16(h, static_cast<std::uint32_t>(width - 1));
  Le16(h, static_cast<std::uint32_t>(height - 1));
  Le16(h, static_cast<std::uint32_t>(ClampDpi(params.DpiX)));
  Le16(h, static_cast<std::uint32_t>(ClampDpi(params.DpiY)));
  for (std::size_t i = 0; i < 16; ++i) {
    // The header palette is filled only for 1 and 4 bits; an 8-bit palette goes after the pixel
    // data.
    const TRGB c = l.Depth <= 4 && i < palette.size() ? palette[i] : TRGB{};
    h.insert(h.end(), {c.r, c.g, c.b});
  }
  h.push_back(0);  // reserved
  h.push_back(static_cast<std::uint8_t>(l.Planes));
  Le16(h, static_cast<std::uint32_t>(l.BytesPerLine));
  Le16(h, l.Depth == 24 ? 0 : 1);  // palette information
  h.resize(128, 0);
  return h;
}

// One scan line: runs of up to 63 equal bytes as (192 + count, byte); a
// single byte below 192 as itself.
void EncodeLine(std::span<const std::uint8_t> line, bool rle, std::vector<std::uint8_t>& out) {
  if (!rle) {
    out.insert(out.end(), line.begin(), line.end());
    return;
  }
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
    // A byte of 192 or more must be written as a run of one, or the reader would take it as a run
    // code; the count is capped at 63 because it has six bits.
    if (n > 1 || line[i] >= 192) out.push_back(static_cast<std::uint8_t>(192 + n));
    out.push_back(line[i]);
    i += n;
  }
}

// The scan lines of row y, plane after plane, each BytesPerLine long.
void RowLines(const TPcxLayout& l, const TPaletteImage* pixels, const TWorkBitmap* rgb, int y,
              std::vector<std::uint8_t>& lines) {
  const std::size_t bpl = l.BytesPerLine;
  // Zero-filled, so the padding past the width is written as zeros.
  lines.assign(bpl * static_cast<std::size_t>(l.Planes), 0);
  if (rgb) {
    const std::uint8_t* p = rgb->Row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(rgb->Width()); ++x, p += 3) {
      // The bitmap holds blue, green, red, and the planes are written red, green, blue.
      lines[x] = p[2];
      lines[bpl + x] = p[1];
      lines[2 * bpl + x] = p[0];
    }
    return;
  }
  const auto indices = pixels->Row(y);
  if (l.Depth == 1) {
    PackBits(indices, lines.data());
  } else if (l.Depth == 4) {
    for (std::size_t x = 0; x < indices.size(); ++x)
      lines[x / 2] |= static_cast<std::uint8_t>((indices[x] & 15) << ((x & 1) ? 0 : 4));
  } else {
    std::copy(indices.begin(), indices.end(), lines.begin());
  }
}

}  // namespace

// The alpha mask is ignored, since PCX has no alpha.
TCodecStatus WritePcx(const TWorkBitmap& image, const TAlphaMask*, TFormatParams& params, TByteSink& sink) {
  const TPcxLayout l = LayoutFor(params, image.Width());
  if (image.Width() > 0xFFFF || image.Height() > 0xFFFF || l.BytesPerLine > 0xFFFF)
    return {TReadError::TooLarge,
            "image too large for PCX: " + std::to_string(image.Width()) + " x " + std::to_string(image.Height())};
  std::unique_ptr<TPaletteImage> pixels;
  const TWorkBitmap* rgb = nullptr;
  TWorkBitmap expanded;
  // Depths 1, 4 and 8 go through a palette image with that many bits; 24 uses the 24-bit bitmap
  // directly.
  if (l.Depth != 24) pixels = std::make_unique<TPaletteImage>(image, l.Depth);
  else rgb = &As24Bit(image, expanded);
  const std::vector<TRGB> palette = pixels ? pixels->Palette() : std::vector<TRGB>{};
  std::vector<std::uint8_t> out = Header(l, params, image.Width(), image.Height(), palette);
  std::vector<std::uint8_t> lines;
  for (int y = 0; y < image.Height(); ++y) {
    RowLines(l, pixels.get(), rgb, y, lines);
    for (int plane = 0; plane < l.Planes; ++plane)
      EncodeLine(std::span(lines).subspan(static_cast<std::size_t>(plane) * l.BytesPerLine, l.BytesPerLine),
                 params.PcxCompression, out);
    // Once 64 KiB have built up, they are handed to the sink, so memory stays bounded for tall
    // images.
    if (out.size() >= (1 << 16)) {
      sink.Write(out.data(), out.size());
      out.clear();
    }
  }
  // TPaletteImage gives exactly 256 entries at 8 bits, so the marker and 768 palette bytes end the
  // file where the reader looks for them.
  if (l.Depth == 8) {
    out.push_back(0x0C);
    for (const TRGB& c : palette) out.insert(out.end(), {c.r, c.g, c.b});
  }
  sink.Write(out.data(), out.size());
  return {};
}

}  // namespace pictaro
