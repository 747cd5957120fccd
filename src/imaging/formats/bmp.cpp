// BMP reading: core (12-byte), Windows (40-byte and later) and OS/2 2.x
// (64-byte) headers; 1, 4, 8, 16, 24 and 32 bits; bit fields; RLE8 and RLE4;
// rows stored bottom first or, with a negative height, top first.
#include "imaging/formats/bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "imaging/formats/bmp_rle.h"
#include "imaging/formats/le_reader.h"
#include "imaging/formats/resolution.h"

namespace pictaro {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

struct TBmpHeader {
  std::uint32_t FileSize = 0;
  std::uint32_t DataOffset = 0;
  std::uint32_t InfoSize = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;  // positive; TopDown tells the row order
  bool TopDown = false;
  int BitCount = 0;
  std::uint32_t Compression = kRgb;
  std::uint32_t ImageSize = 0;
  std::int64_t XPelsPerMeter = 0;
  std::int64_t YPelsPerMeter = 0;
  std::uint32_t ColorsUsed = 0;
  std::array<std::uint32_t, 3> Masks{0x7C00, 0x3E0, 0x1F};  // red, green, blue
  std::uint32_t AlphaMask = 0;  // 0: no alpha channel
  bool HasMasks = false;

  bool FieldCoded() const { return Compression == kBitFields || Compression == kAlphaBitFields; }
};

TCodecStatus ReadCoreHeader(TLeReader& in, TBmpHeader& h, TFormatParams& params) {
  h.Width = in.Le16();
  h.Height = in.Le16();
  in.Le16();  // planes
  h.BitCount = in.Le16();
  params.BmpVersion = 2;
  params.DpiX = params.DpiY = kScreenDpi;
  return {};
}

TCodecStatus ReadInfoHeader(TLeReader& in, TBmpHeader& h, TFormatParams& params) {
  // The first 64 bytes at most; fields the header does not reach stay 0.
  std::array<std::uint8_t, 64> raw{};
  const std::size_t take = std::min<std::size_t>(h.InfoSize - 4, raw.size() - 4);
  auto bytes = in.Bytes(take);
  if (bytes.size() != take) return {TReadError::Truncated, "truncated BMP file: the information header is incomplete"};
  std::copy(bytes.begin(), bytes.end(), raw.begin() + 4);
  TLeReader f(raw, 4);
  h.Width = static_cast<std::int32_t>(f.Le32());
  const auto height = static_cast<std::int32_t>(f.Le32());
  h.TopDown = height < 0;
  h.Height = height < 0 ? -std::int64_t(height) : height;
  f.Le16();  // planes
  h.BitCount = f.Le16();
  h.Compression = f.Le32();
  h.ImageSize = f.Le32();
  h.XPelsPerMeter = static_cast<std::int32_t>(f.Le32());
  h.YPelsPerMeter = static_cast<std::int32_t>(f.Le32());
  h.ColorsUsed = f.Le32();
  f.Le32();  // colours important
  if (h.InfoSize >= 52 && h.FieldCoded()) {  // masks inside the V2 and later headers
    for (auto& m : h.Masks) m = f.Le32();
    h.HasMasks = true;
    if (h.InfoSize >= 56) h.AlphaMask = f.Le32();  // V3 and later headers hold the alpha mask too
  }
  in.Skip(h.InfoSize - 4 - take);
  params.BmpVersion = h.InfoSize == 64 ? 3 : h.InfoSize == 40 ? 1 : 0;
  params.DpiX = DpiFromPixelsPerMetre(h.XPelsPerMeter);
  params.DpiY = DpiFromPixelsPerMetre(h.YPelsPerMeter);
  if (h.FieldCoded() && !h.HasMasks) {
    for (auto& m : h.Masks) m = in.Le32();
    if (h.Compression == kAlphaBitFields) h.AlphaMask = in.Le32();
    h.HasMasks = true;
  }
  if (in.Overrun()) return {TReadError::Truncated, "truncated BMP file: the header is incomplete"};
  return {};
}

TCodecStatus ReadHeaders(TLeReader& in, TBmpHeader& h, TFormatParams& params) {
  if (in.Size() < 2 || in.Data()[0] != 'B' || in.Data()[1] != 'M')
    return {TReadError::BadSignature, "not a BMP file: no BM signature"};
  in.Skip(2);
  h.FileSize = in.Le32();
  in.Le32();  // reserved
  h.DataOffset = in.Le32();
  h.InfoSize = in.Le32();
  if (in.Overrun()) return {TReadError::Truncated, "truncated BMP file: the header is incomplete"};
  if (h.InfoSize == 12) return ReadCoreHeader(in, h, params);
  if (h.InfoSize < 16) return {TReadError::Unsupported, "unsupported BMP header size " + std::to_string(h.InfoSize)};
  return ReadInfoHeader(in, h, params);
}

TCodecStatus CheckFormat(const TBmpHeader& h) {
  const int bits = h.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return {TReadError::Unsupported, "unsupported BMP bit count " + std::to_string(bits)};
  const std::uint32_t c = h.Compression;
  const bool ok = c == kRgb || (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
                  ((c == kBitFields || c == kAlphaBitFields) && (bits == 16 || bits == 32));
  if (!ok)
    return {TReadError::Unsupported,
            "unsupported BMP compression " + std::to_string(c) + " with " + std::to_string(bits) + " bits"};
  return {};
}

// Palette entries: 3 bytes (core header) or 4 bytes, blue, green, red.
TCodecStatus ReadPalette(TLeReader& in, const TBmpHeader& h, TFormatParams& params) {
  std::uint32_t count = h.ColorsUsed > 256 ? 0 : h.ColorsUsed;
  if (h.InfoSize == 12) count = h.BitCount <= 8 ? 1u << h.BitCount : 0;
  if (count == 0 && h.BitCount <= 8) count = 1u << h.BitCount;
  const std::size_t entry = h.InfoSize == 12 ? 3 : 4;
  // A palette that claims more entries than fit before the pixel data is cut there.
  if (h.DataOffset > in.Pos())
    count = static_cast<std::uint32_t>(std::min<std::size_t>(count, (h.DataOffset - in.Pos()) / entry));
  auto bytes = in.Bytes(count * entry);
  if (bytes.size() != count * entry) return {TReadError::Truncated, "truncated BMP file: the palette is incomplete"};
  params.ColorMap.clear();
  for (std::size_t i = 0; i < count; ++i)
    params.ColorMap.push_back(TRGB{bytes[i * entry], bytes[i * entry + 1], bytes[i * entry + 2]});
  params.ColorMapCount = static_cast<int>(count);
  return {};
}

void SetSampleFields(int bitCount, TFormatParams& params) {
  switch (bitCount) {
    case 1: params.BitsPerSample = 1; params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4; params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8; params.SamplesPerPixel = 1; break;
    case 16: params.BitsPerSample = 5; params.SamplesPerPixel = 3; break;
    default: params.BitsPerSample = 8; params.SamplesPerPixel = 3; break;
  }
}

// The 256 colours an index may name; indices outside the palette take entry 0.
std::array<TRGB, 256> IndexColors(const std::vector<TRGB>& palette) {
  std::array<TRGB, 256> lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = i < palette.size() ? palette[i] : palette.empty() ? TRGB{} : palette[0];
  return lut;
}

bool IsBlackWhite(const std::vector<TRGB>& map, TRGB first, TRGB second) {
  return map.size() >= 2 && map[0] == first && map[1] == second;
}

// A 1-bit picture loads as a 1-bit image when its colours are black and
// white (either way round) or the file names none; other colours are kept
// in a 24-bit image.
bool LoadsAsOneBit(const TBmpHeader& h, const std::vector<TRGB>& map) {
  if (h.BitCount != 1) return false;
  const TRGB black = MakeRGB(0, 0, 0), white = MakeRGB(255, 255, 255);
  return map.empty() || IsBlackWhite(map, black, white) || IsBlackWhite(map, white, black);
}

// One channel from a bit-field pixel, scaled so that the largest value the
// mask holds is 255 (a 5-bit 31 is 255, not 248). The mask's bits are taken
// as one field from its lowest to its highest set bit, wherever it lies.
class TChannel {
 public:
  explicit TChannel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    const int width = 32 - std::countl_zero(mask) - shift_;
    max_ = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    if (width <= 8)
      for (std::uint32_t v = 0; v <= max_; ++v) lut_[v] = Scale(v);
  }
  std::uint8_t Of(std::uint32_t pixel) const {
    if (mask_ == 0) return 0;
    const std::uint32_t v = (pixel & mask_) >> shift_;
    return max_ <= 255 ? lut_[v] : Scale(v);
  }

 private:
  std::uint8_t Scale(std::uint32_t v) const {
    return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + max_ / 2) / max_);
  }
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint32_t max_ = 0;
  std::array<std::uint8_t, 256> lut_{};
};

// Decodes one row; `alpha` receives the alpha field of bit-field pixels when
// the header has an alpha mask.
void DecodeRow(const std::uint8_t* src, const TBmpHeader& h, const std::array<TRGB, 256>& lut, bool oneBit,
               bool invert, std::uint8_t* dst, std::uint8_t* alpha) {
  const auto w = static_cast<std::size_t>(h.Width);
  switch (h.BitCount) {
    case 1: {
      if (!oneBit) {
        for (std::size_t x = 0; x < w; ++x) {
          const TRGB c = lut[static_cast<std::size_t>((src[x / 8] >> (7 - x % 8)) & 1)];
          dst[3 * x] = c.b;
          dst[3 * x + 1] = c.g;
          dst[3 * x + 2] = c.r;
        }
        return;
      }
      const std::size_t n = (w + 7) / 8;
      for (std::size_t i = 0; i < n; ++i) dst[i] = invert ? static_cast<std::uint8_t>(~src[i]) : src[i];
      if (w % 8) dst[n - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
      return;
    }
    case 4:
    case 8:
      for (std::size_t x = 0; x < w; ++x) {
        const int index = h.BitCount == 8 ? src[x] : (x & 1) ? src[x / 2] & 15 : src[x / 2] >> 4;
        const TRGB c = lut[static_cast<std::size_t>(index)];
        dst[3 * x] = c.b;
        dst[3 * x + 1] = c.g;
        dst[3 * x + 2] = c.r;
      }
      return;
    case 24:
      std::memcpy(dst, src, 3 * w);
      return;
    default: {
      const TChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]), a(h.AlphaMask);
      const bool plain32 = h.BitCount == 32 && !h.HasMasks;
      for (std::size_t x = 0; x < w; ++x) {
        if (plain32) {
          std::memcpy(dst + 3 * x, src + 4 * x, 3);
          continue;
        }
        const std::uint32_t p = h.BitCount == 16 ? std::uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
                                                 : std::uint32_t(src[4 * x]) | std::uint32_t(src[4 * x + 1]) << 8 |
                                                       std::uint32_t(src[4 * x + 2]) << 16 |
                                                       std::uint32_t(src[4 * x + 3]) << 24;
        dst[3 * x] = b.Of(p);
        dst[3 * x + 1] = g.Of(p);
        dst[3 * x + 2] = r.Of(p);
        if (alpha) alpha[x] = a.Of(p);
      }
    }
  }
}

// The alpha plane of bit-field pixels with an alpha mask. A plane that is
// zero everywhere is taken as no alpha: writers that fill the field with
// nothing would otherwise make the picture vanish.
void FinishAlpha(TAlphaMask& alpha) {
  bool anyVisible = false, anyTranslucent = false;
  for (std::uint8_t v : alpha.Data) {
    anyVisible = anyVisible || v != 0;
    anyTranslucent = anyTranslucent || v != 255;
  }
  if (!anyVisible) std::fill(alpha.Data.begin(), alpha.Data.end(), std::uint8_t{255});
  alpha.Full = !anyVisible || !anyTranslucent;
}

TCodecStatus DecodeUncompressed(std::span<const std::uint8_t> data, const TBmpHeader& h, const TFormatParams& params,
                                TWorkBitmap& image, TAlphaMask& alpha) {
  const std::uint64_t stride = (static_cast<std::uint64_t>(h.Width) * static_cast<std::uint64_t>(h.BitCount) + 31) / 32 * 4;
  const auto& map = params.ColorMap;
  const bool oneBit = LoadsAsOneBit(h, map);
  const bool invert = oneBit && IsBlackWhite(map, MakeRGB(255, 255, 255), MakeRGB(0, 0, 0));
  const auto lut = IndexColors(map);
  const auto height = static_cast<int>(h.Height);
  const bool withAlpha = h.FieldCoded() && h.AlphaMask != 0;
  if (withAlpha) alpha.Allocate(image.Width(), image.Height());
  for (int r = 0; r < height; ++r) {  // r counts rows in file order
    if (static_cast<std::uint64_t>(r + 1) * stride > data.size()) {
      if (withAlpha) FinishAlpha(alpha);
      return {TReadError::Truncated, "truncated BMP pixel data"};
    }
    const int y = h.TopDown ? r : height - 1 - r;
    DecodeRow(data.data() + static_cast<std::size_t>(r) * stride, h, lut, oneBit, invert, image.Row(y),
              withAlpha ? alpha.Row(y) : nullptr);
  }
  if (withAlpha) FinishAlpha(alpha);
  return {};
}

TCodecStatus DecodeRunLength(std::span<const std::uint8_t> data, const TBmpHeader& h, const TFormatParams& params,
                             TWorkBitmap& image) {
  const auto w = static_cast<int>(h.Width);
  const auto height = static_cast<int>(h.Height);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(height), 0);
  TCodecStatus error = DecodeBmpRle(data, h.Compression == kRle4, w, height, indices);
  const auto lut = IndexColors(params.ColorMap);
  for (int r = 0; r < height; ++r) {
    const int y = h.TopDown ? r : height - 1 - r;
    const std::uint8_t* src = indices.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
    std::uint8_t* dst = image.Row(y);
    for (int x = 0; x < w; ++x) {
      const TRGB c = lut[src[x]];
      dst[3 * x] = c.b;
      dst[3 * x + 1] = c.g;
      dst[3 * x + 2] = c.r;
    }
  }
  return error;
}

// The pixel data: from the data offset to the end of the file, or for
// run-length data the length the header declares.
TCodecStatus PixelData(std::span<const std::uint8_t> file, const TBmpHeader& h, std::size_t afterPalette,
                       std::span<const std::uint8_t>& data) {
  const std::size_t start = h.DataOffset != 0 ? h.DataOffset : afterPalette;
  if (start > file.size())
    return {TReadError::Truncated, "truncated BMP file: the pixel data offset lies beyond the end"};
  data = file.subspan(start);
  if (h.Compression != kRle8 && h.Compression != kRle4) return {};
  const std::int64_t length =
      h.FileSize != 0 ? std::int64_t(h.FileSize) - std::int64_t(start) : std::int64_t(h.ImageSize);
  if (length < 0 || static_cast<std::uint64_t>(length) > data.size())
    return {TReadError::Truncated, "truncated BMP file: the run-length data is declared longer than the file"};
  data = data.first(static_cast<std::size_t>(length));
  return {};
}

}  // namespace

TCodecStatus ReadBmp(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out) {
  TLeReader in(file);
  TBmpHeader h;
  TCodecStatus error = ReadHeaders(in, h, params);
  if (!error.Failed()) error = CheckFormat(h);
  if (!error.Failed()) error = CheckImageSize(h.Width, h.Height, limits);
  if (error.Failed()) return error;
  error = ReadPalette(in, h, params);
  if (error.Failed()) return error;
  params.BmpCompression = h.Compression == kRle8 || h.Compression == kRle4 ? 1 : 0;
  params.Width = static_cast<int>(h.Width);
  params.Height = static_cast<int>(h.Height);
  SetSampleFields(h.BitCount, params);
  std::span<const std::uint8_t> data;
  error = PixelData(file, h, in.Pos(), data);
  if (error.Failed() || out.HeaderOnly) return error;
  out.Image.Allocate(params.Width, params.Height, LoadsAsOneBit(h, params.ColorMap) ? pf1Bit : pf24Bit);
  if (params.BmpCompression) return DecodeRunLength(data, h, params, out.Image);
  return DecodeUncompressed(data, h, params, out.Image, out.Alpha);
}

}  // namespace pictaro
