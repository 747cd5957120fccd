// PNG writing through libpng.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "imaging/color_profile.h"
#include "imaging/color_reduce.h"
#include "imaging/formats/png.h"
#include "imaging/metadata.h"
#include "imaging/pixel_convert.h"
#include "imaging/quantizer.h"

namespace pictaro {
namespace {

struct TEncoder {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TByteSink* Sink = nullptr;
  std::exception_ptr Failure;
  char Message[200] = {};
  std::vector<std::uint8_t> Row;
  // Metadata chunks, prepared before libpng runs: the Exif block, and the
  // keys and texts of the XMP packet and the IPTC records.
  std::vector<std::uint8_t> Exif;
  std::string XmpKey = "XML:com.adobe.xmp", Xmp, IptcKey = "Raw profile type iptc", Iptc;

  ~TEncoder() {
    if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
  }
};

void OnError(png_structp png, png_const_charp message) {
  auto* e = static_cast<TEncoder*>(png_get_error_ptr(png));
  std::snprintf(e->Message, sizeof(e->Message), "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteData(png_structp png, png_bytep data, png_size_t size) {
  auto* e = static_cast<TEncoder*>(png_get_io_ptr(png));
  try {
    e->Sink->Write(data, size);
  } catch (...) {
    // Exceptions must not cross libpng's C frames: keep it and jump out.
    e->Failure = std::current_exception();
    png_error(png, "write failed");
  }
}

void FlushData(png_structp) {}

// What goes into the file: the pixel source and how it is coded.
struct TPlan {
  const TWorkBitmap* Image = nullptr;  // 1-bit or 24-bit
  const TAlphaMask* Alpha = nullptr;   // a plane that is not full, or null
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  // Palette output: the entries, their alpha values (empty: all opaque) and
  // the entry bKGD names. 1-bit palette rows are the image's own bits;
  // 8-bit ones come from the exact colour list or else the quantizer.
  std::vector<png_color> Palette;
  std::vector<png_byte> Alphas;
  int BackgroundIndex = 0;
  std::unordered_map<std::uint64_t, int> Exact;  // colour and alpha -> entry
  std::unique_ptr<TQuantizer> Quantizer;       // entries 1 … n; alpha below 255 takes entry 0
};

png_color PngColor(TRGB c) { return png_color{c.r, c.g, c.b}; }

// The key of a pixel in the exact colour list: every fully transparent
// pixel is one entry, whatever its colour.
constexpr std::uint64_t kTransparentKey = std::uint64_t(1) << 40;
std::uint64_t PixelKey(const std::uint8_t* bgr, std::uint8_t alpha) {
  if (alpha == 0) return kTransparentKey;
  return std::uint64_t(bgr[2]) << 24 | std::uint64_t(bgr[1]) << 16 | std::uint64_t(bgr[0]) << 8 | alpha;
}

// The entry of `palette` nearest to `c` (sum of channel differences).
int NearestPngEntry(const std::vector<png_color>& palette, TRGB c) {
  int best = 0, bestDistance = 1 << 30;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const png_color& e = palette[i];
    const int d = std::abs(e.red - c.r) + std::abs(e.green - c.g) + std::abs(e.blue - c.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The exact palette of a 24-bit image: entry 0 the background (also the
// entry of fully transparent pixels), then every distinct colour with its
// alpha in the order met, the list padded to `colors` + 1 entries. When the
// image has exactly 256 colours and none fully transparent, they fill the
// palette alone and bKGD names the nearest one. False when the colours do
// not fit.
bool PlanExactPalette(TPlan& plan, int colors, const TFormatParams& params) {
  const TWorkBitmap& image = *plan.Image;
  const int w = image.Width();
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  bool anyTransparent = false;
  const int cap = colors >= 255 ? 256 : colors;  // colours worth collecting
  std::uint64_t last = ~std::uint64_t(0);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    const std::uint8_t* alpha = plan.Alpha ? plan.Alpha->Row(y) : nullptr;
    for (int x = 0; x < w; ++x, p += 3) {
      const std::uint8_t a = alpha ? alpha[x] : 255;
      const std::uint64_t key = PixelKey(p, a);
      if (key == last) continue;  // runs of one colour are common
      last = key;
      if (key == kTransparentKey) {
        anyTransparent = true;
        continue;
      }
      if (!plan.Exact.try_emplace(key, static_cast<int>(colours.size()) + 1).second) continue;
      if (static_cast<int>(colours.size()) == cap) return false;
      colours.push_back(png_color{p[2], p[1], p[0]});
      alphas.push_back(a);
    }
  }
  const int n = static_cast<int>(colours.size());
  const bool translucent = anyTransparent || std::any_of(alphas.begin(), alphas.end(), [](png_byte a) { return a < 255; });
  if (n == 256 && colors >= 255 && !anyTransparent) {
    // No room for a background entry, and none is needed.
    for (auto& [key, index] : plan.Exact) --index;
    plan.Palette = colours;
    if (translucent) plan.Alphas = alphas;
    plan.BackgroundIndex = NearestPngEntry(plan.Palette, params.PngBackground);
    return true;
  }
  if (n > colors) return false;
  plan.Palette.assign(static_cast<std::size_t>(std::min(colors + 1, 256)), png_color{});
  plan.Palette[0] = PngColor(params.PngBackground);
  std::copy(colours.begin(), colours.end(), plan.Palette.begin() + 1);
  plan.Exact[kTransparentKey] = 0;
  plan.BackgroundIndex = 0;
  if (translucent) {
    plan.Alphas.assign(plan.Palette.size(), 255);
    plan.Alphas[0] = anyTransparent ? 0 : 255;
    std::copy(alphas.begin(), alphas.end(), plan.Alphas.begin() + 1);
  }
  return true;
}

// Palette output of a 24-bit image with `colors` colours after the
// background entry: exact when the colours fit, else through the quantizer
// with one transparent entry.
void PlanPalette(TPlan& plan, int colors, const TFormatParams& params) {
  plan.ColorType = PNG_COLOR_TYPE_PALETTE;
  plan.BitDepth = 8;
  if (PlanExactPalette(plan, colors, params)) return;
  plan.Exact.clear();
  plan.Quantizer = std::make_unique<TQuantizer>(*plan.Image, colors);
  const int entries = std::min(colors + 1, 256);
  plan.Palette.assign(static_cast<std::size_t>(entries), png_color{});
  plan.Palette[0] = PngColor(params.PngBackground);
  const auto colours = plan.Quantizer->Palette();
  for (int i = 1; i < entries; ++i) plan.Palette[static_cast<std::size_t>(i)] = PngColor(colours[static_cast<std::size_t>(i - 1)]);
  if (plan.Alpha) {
    plan.Alphas.assign(static_cast<std::size_t>(entries), 255);
    plan.Alphas[0] = 0;
  }
  plan.BackgroundIndex = 0;  // entry 0 is the background colour itself
}

int FilterOf(std::uint8_t code) {
  switch (code) {
    case 1: return PNG_FILTER_SUB;
    case 2: return PNG_FILTER_PAETH;
    default: return PNG_FILTER_NONE;
  }
}

png_uint_32 PixelsPerMetre(int dpi) { return static_cast<png_uint_32>(std::nearbyint(dpi * 100 / 2.54)); }

void SetPalette(TEncoder& e, const TPlan& plan) {
  png_set_PLTE(e.Png, e.Info, plan.Palette.data(), static_cast<int>(plan.Palette.size()));
  if (!plan.Alphas.empty())
    png_set_tRNS(e.Png, e.Info, plan.Alphas.data(), static_cast<int>(plan.Alphas.size()), nullptr);
  png_color_16 background{};
  background.index = static_cast<png_byte>(plan.BackgroundIndex);
  png_set_bKGD(e.Png, e.Info, &background);
}

// The background in the image's own sample depth (a gray 1-bit image gets
// black or white by its luminance).
void SetBackground(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  png_color_16 background{};
  const TRGB c = params.PngBackground;
  if (plan.ColorType == PNG_COLOR_TYPE_GRAY) {
    background.gray = Luminance(c) >= 128 ? 1 : 0;
  } else {
    background.red = c.r;
    background.green = c.g;
    background.blue = c.b;
  }
  png_set_bKGD(e.Png, e.Info, &background);
}

// The picture's ICC profile as an iCCP chunk, when it fits the colour type
// (a gray profile for gray, an RGB one otherwise). libpng checks the profile
// once more; one it finds damaged is left out with a warning, not an error.
void SetIcc(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  const std::vector<std::uint8_t>& icc = params.Metadata.Icc;
  const TIccSpace wanted = plan.ColorType == PNG_COLOR_TYPE_GRAY ? TIccSpace::Gray : TIccSpace::Rgb;
  if (icc.empty() || IccColorSpace(icc) != wanted) return;
  png_set_benign_errors(e.Png, 1);
  png_set_iCCP(e.Png, e.Info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, icc.data(), static_cast<png_uint_32>(icc.size()));
}

// eXIf, an uncompressed iTXt for XMP (readers look for the packet as plain text) and
// ImageMagick's zTXt for IPTC, which exiftool reads too.
void SetMetadata(TEncoder& e) {
  if (!e.Exif.empty()) png_set_eXIf_1(e.Png, e.Info, static_cast<png_uint_32>(e.Exif.size()), e.Exif.data());
  png_text texts[2] = {};
  int count = 0;
  if (!e.Xmp.empty()) {
    texts[count].compression = PNG_ITXT_COMPRESSION_NONE;
    texts[count].key = e.XmpKey.data();
    texts[count].text = e.Xmp.data();
    texts[count].itxt_length = e.Xmp.size();
    ++count;
  }
  if (!e.Iptc.empty()) {
    texts[count].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[count].key = e.IptcKey.data();
    texts[count].text = e.Iptc.data();
    texts[count].text_length = e.Iptc.size();
    ++count;
  }
  if (count > 0) png_set_text(e.Png, e.Info, texts, count);
}

void WriteHeader(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  png_set_IHDR(e.Png, e.Info, static_cast<png_uint_32>(plan.Image->Width()),
               static_cast<png_uint_32>(plan.Image->Height()), plan.BitDepth, plan.ColorType,
               params.PngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (plan.ColorType == PNG_COLOR_TYPE_PALETTE)
    SetPalette(e, plan);
  else
    SetBackground(e, plan, params);
  if (params.DpiX > 0 && params.DpiY > 0)
    png_set_pHYs(e.Png, e.Info, PixelsPerMetre(params.DpiX), PixelsPerMetre(params.DpiY), PNG_RESOLUTION_METER);
  png_set_filter(e.Png, PNG_FILTER_TYPE_BASE, FilterOf(params.PngFilter));
  png_set_compression_level(e.Png, std::clamp(params.PngCompression, 0, 9));
  SetMetadata(e);
  SetIcc(e, plan, params);
  png_write_info(e.Png, e.Info);
  png_set_bgr(e.Png);
}

// Row y as the file stores it.
const std::uint8_t* MakeRow(TEncoder& e, const TPlan& plan, int y) {
  const TWorkBitmap& image = *plan.Image;
  const std::uint8_t* src = image.Row(y);
  const int w = image.Width();
  if (plan.ColorType == PNG_COLOR_TYPE_PALETTE && plan.BitDepth == 1) return src;
  if (plan.ColorType == PNG_COLOR_TYPE_PALETTE) {
    const std::uint8_t* alpha = plan.Alpha ? plan.Alpha->Row(y) : nullptr;
    std::uint64_t lastKey = ~std::uint64_t(0);  // neighbours often share a colour
    int index = 0;
    for (int x = 0; x < w; ++x, src += 3) {
      const std::uint8_t a = alpha ? alpha[x] : 255;
      const std::uint64_t key = PixelKey(src, a);
      if (key != lastKey) {
        lastKey = key;
        if (plan.Quantizer) {
          index = a < 255 ? 0 : plan.Quantizer->Map(TRGB{src[0], src[1], src[2]}) + 1;
        } else {
          const auto it = plan.Exact.find(key);
          index = it != plan.Exact.end() ? it->second : 0;
        }
      }
      e.Row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(index);
    }
    return e.Row.data();
  }
  if (plan.ColorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    const std::uint8_t* alpha = plan.Alpha->Row(y);
    std::uint8_t* out = e.Row.data();
    for (int x = 0; x < w; ++x, src += 3, out += 4) {
      out[0] = src[0];
      out[1] = src[1];
      out[2] = src[2];
      out[3] = alpha[x];
    }
    return e.Row.data();
  }
  return src;
}

// The part under libpng's error jump; objects with destructors live outside.
TCodecStatus Encode(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  if (setjmp(png_jmpbuf(e.Png))) return {TReadError::CodecFailed, std::string("PNG error: ") + e.Message};
  png_set_write_fn(e.Png, &e, WriteData, FlushData);
  WriteHeader(e, plan, params);
  const int passes = png_set_interlace_handling(e.Png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < plan.Image->Height(); ++y) png_write_row(e.Png, MakeRow(e, plan, y));
  // Every chunk went out with the header; libpng would write eXIf a second
  // time after the pixels if it got the record again.
  png_write_end(e.Png, nullptr);
  return {};
}

}  // namespace

TCodecStatus WritePng(const TWorkBitmap& source, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  if (source.Empty()) return {TReadError::NoImage, "no image to save"};
  const bool translucent =
      alpha && !alpha->Full && alpha->Width == source.Width() && alpha->Height == source.Height();
  // The pixel source: one bit per pixel when the last file read had one and
  // no transparency has to be kept, otherwise 24 bits.
  const bool oneBit = params.BitsPerSample == 1 && !translucent;
  TWorkBitmap converted;
  const TWorkBitmap* image = &source;
  TTwoColorImage two;
  if (oneBit && source.PixelFormat() != pf1Bit) {
    two = ReduceToTwoColors(source);
    image = &two.Image;
  } else if (!oneBit) {
    image = &As24Bit(source, converted);
  }
  TPlan plan;
  plan.Image = image;
  const bool blackWhite = two.Palette[0] == MakeRGB(0, 0, 0) && two.Palette[1] == MakeRGB(255, 255, 255);
  if (image->PixelFormat() == pf1Bit && (source.PixelFormat() == pf1Bit || blackWhite)) {
    // Black and white is written as 1-bit gray, whatever the record's
    // sample count says.
    plan.ColorType = PNG_COLOR_TYPE_GRAY;
    plan.BitDepth = 1;
  } else if (image->PixelFormat() == pf1Bit) {
    // Two other colours keep them: a 1-bit palette of the two.
    plan.ColorType = PNG_COLOR_TYPE_PALETTE;
    plan.BitDepth = 1;
    plan.Palette = {PngColor(two.Palette[0]), PngColor(two.Palette[1])};
    plan.BackgroundIndex = NearestPngEntry(plan.Palette, params.PngBackground);
  } else if (params.SamplesPerPixel == 1 || params.BitsPerSample == 1) {
    // Palette output; transparency after a 1-bit read lands here too, with
    // the two colours and a transparent entry.
    plan.Alpha = translucent ? alpha : nullptr;
    const int colors = params.BitsPerSample >= 8 ? 255 : std::min(1 << std::max(params.BitsPerSample, 1), 255);
    PlanPalette(plan, colors, params);
  } else if (translucent) {
    plan.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    plan.Alpha = alpha;
  }
  TEncoder e;
  e.Sink = &sink;
  e.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, OnError, OnWarning);
  if (!e.Png) return {TReadError::CodecFailed, "PNG encoder could not start"};
  e.Info = png_create_info_struct(e.Png);
  if (!e.Info) return {TReadError::CodecFailed, "PNG encoder could not start"};
  e.Row.resize(static_cast<std::size_t>(image->Width()) * 4);
  const TPictureMetadata& metadata = params.Metadata;
  if (metadata.Exif.size() <= kMaxExifBytes) e.Exif = metadata.Exif;
  if (metadata.Xmp.size() <= kMaxXmpBytes) e.Xmp.assign(metadata.Xmp.begin(), metadata.Xmp.end());
  if (!metadata.Iptc.empty() && metadata.Iptc.size() <= kMaxIptcBytes) e.Iptc = EncodeRawProfile("iptc", metadata.Iptc);
  TCodecStatus error = Encode(e, plan, params);
  if (e.Failure) std::rethrow_exception(e.Failure);
  return error;
}

}  // namespace pictaro
