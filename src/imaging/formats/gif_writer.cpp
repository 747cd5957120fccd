// GIF writing: one frame with a global colour table, a graphic control
// extension and a comment extension.
#include <algorithm>
#include <vector>

#include "imaging/formats/gif.h"
#include "imaging/formats/lzw_coders.h"
#include "imaging/formats/palette_image.h"

namespace pictaro {
namespace {

void Le16(std::vector<std::uint8_t>& out, int v) {
  const auto u = static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
  out.push_back(static_cast<std::uint8_t>(u));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Bits per index: 1 for one-bit sources of the record, otherwise its bits per
// sample, at most the 8 a GIF table can hold.
int OutputBits(const TFormatParams& params) {
  if (params.BitsPerSample == 1) return 1;
  if (params.BitsPerSample < 1 || params.BitsPerSample > 8) return 8;
  return params.BitsPerSample;
}

std::string Version(const std::string& v) {
  const std::string head = v.substr(0, 6);
  return head == "GIF87a" || head == "GIF89a" ? head : "GIF89a";
}

void WriteScreen(const TPaletteImage& pixels, int bits, const TFormatParams& params, std::vector<std::uint8_t>& out) {
  const std::string version = Version(params.GifVersion);
  out.insert(out.end(), version.begin(), version.end());
  // The logical screen holds the frame at its position.
  Le16(out, std::max(0, params.GifXPos) + pixels.Width());
  Le16(out, std::max(0, params.GifYPos) + pixels.Height());
  out.push_back(static_cast<std::uint8_t>(0x80 + (bits - 1) * 16 + (bits - 1)));
  out.push_back(static_cast<std::uint8_t>(pixels.IndexOf(params.GifBackground)));
  out.push_back(0);  // aspect ratio
  for (const TRGB& c : pixels.Palette()) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
}

void WriteGraphicControl(const TPaletteImage& pixels, const TFormatParams& params, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), {0x21, 0xF9, 0x04});
  out.push_back(static_cast<std::uint8_t>(8 + (params.GifTransparent ? 1 : 0)));  // disposal: restore background
  Le16(out, params.GifDelayTime);
  out.push_back(static_cast<std::uint8_t>(pixels.IndexOf(params.GifTransparentColor)));
  out.push_back(0);
}

void WriteImage(const TPaletteImage& pixels, int bits, const TFormatParams& params, std::vector<std::uint8_t>& out) {
  out.push_back(0x2C);
  Le16(out, params.GifXPos);
  Le16(out, params.GifYPos);
  Le16(out, pixels.Width());
  Le16(out, pixels.Height());
  out.push_back(params.GifInterlaced ? 0x40 : 0x00);
  kLzwCoders.EncodeGif(pixels.Indices(), pixels.Width(), pixels.Height(), bits, params.GifInterlaced, out);
}

// Each comment in sub-blocks of at most 255 bytes; empty comments are left
// out (an empty sub-block would end the extension).
void WriteComments(const std::vector<std::string>& comments, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), {0x21, 0xFE});
  for (const std::string& text : comments) {
    for (std::size_t i = 0; i < text.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, text.size() - i);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                 text.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
  }
  out.push_back(0);
}

}  // namespace

TCodecStatus WriteGif(const TWorkBitmap& image, const TAlphaMask*, TFormatParams& params, TByteSink& sink) {
  const std::int64_t right = std::int64_t(std::max(0, params.GifXPos)) + image.Width();
  const std::int64_t bottom = std::int64_t(std::max(0, params.GifYPos)) + image.Height();
  if (right > 0xFFFF || bottom > 0xFFFF)
    return {TReadError::TooLarge,
            "image too large for GIF: " + std::to_string(image.Width()) + " x " + std::to_string(image.Height())};
  const int bits = OutputBits(params);
  const TPaletteImage pixels(image, bits);
  std::vector<std::uint8_t> out;
  out.reserve(pixels.Indices().size() / 2 + 1024);
  WriteScreen(pixels, bits, params, out);
  WriteGraphicControl(pixels, params, out);
  WriteImage(pixels, bits, params, out);
  WriteComments(params.GifComments, out);
  out.push_back(0x3B);
  sink.Write(out.data(), out.size());
  return {};
}

}  // namespace pictaro
