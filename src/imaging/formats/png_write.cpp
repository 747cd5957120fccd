// PNG writing through libpng.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "imaging/color_profile.h"
#include "imaging/color_reduce.h"
#include "imaging/formats/png.h"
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
  std::unique_ptr<TQuantizer> Quantizer;  // palette output
  int PaletteColors = 0;                  // quantizer colours n (entries 1 … n)
};

int FilterOf(std::uint8_t code) {
  switch (code) {
    case 1: return PNG_FILTER_SUB;
    case 2: return PNG_FILTER_PAETH;
    default: return PNG_FILTER_NONE;
  }
}

png_uint_32 PixelsPerMetre(int dpi) { return static_cast<png_uint_32>(std::nearbyint(dpi * 100 / 2.54)); }

void SetPalette(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  const int entries = std::min(plan.PaletteColors + 1, 256);
  png_color palette[256] = {};
  palette[0] = png_color{params.PngBackground.r, params.PngBackground.g, params.PngBackground.b};
  const auto colours = plan.Quantizer->Palette();
  for (int i = 1; i < entries; ++i) {
    const TRGB c = colours[static_cast<std::size_t>(i - 1)];
    palette[i] = png_color{c.r, c.g, c.b};
  }
  png_set_PLTE(e.Png, e.Info, palette, entries);
  if (plan.Alpha) {
    png_byte transparent = 0;
    png_set_tRNS(e.Png, e.Info, &transparent, 1, nullptr);
  }
  png_color_16 background{};
  background.index = 0;  // entry 0 is the background colour itself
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

void WriteHeader(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  png_set_IHDR(e.Png, e.Info, static_cast<png_uint_32>(plan.Image->Width()),
               static_cast<png_uint_32>(plan.Image->Height()), plan.BitDepth, plan.ColorType,
               params.PngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (plan.Quantizer)
    SetPalette(e, plan, params);
  else
    SetBackground(e, plan, params);
  if (params.DpiX > 0 && params.DpiY > 0)
    png_set_pHYs(e.Png, e.Info, PixelsPerMetre(params.DpiX), PixelsPerMetre(params.DpiY), PNG_RESOLUTION_METER);
  png_set_filter(e.Png, PNG_FILTER_TYPE_BASE, FilterOf(params.PngFilter));
  png_set_compression_level(e.Png, std::clamp(params.PngCompression, 0, 9));
  SetIcc(e, plan, params);
  png_write_info(e.Png, e.Info);
  png_set_bgr(e.Png);
}

// Row y as the file stores it.
const std::uint8_t* MakeRow(TEncoder& e, const TPlan& plan, int y) {
  const TWorkBitmap& image = *plan.Image;
  const std::uint8_t* src = image.Row(y);
  const int w = image.Width();
  if (plan.Quantizer) {
    const std::uint8_t* alpha = plan.Alpha ? plan.Alpha->Row(y) : nullptr;
    for (int x = 0; x < w; ++x, src += 3)
      e.Row[static_cast<std::size_t>(x)] =
          alpha && alpha[x] < 255 ? 0 : static_cast<std::uint8_t>(plan.Quantizer->Map(TRGB{src[0], src[1], src[2]}) + 1);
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
std::string Encode(TEncoder& e, const TPlan& plan, const TFormatParams& params) {
  if (setjmp(png_jmpbuf(e.Png))) return std::string("PNG error: ") + e.Message;
  png_set_write_fn(e.Png, &e, WriteData, FlushData);
  WriteHeader(e, plan, params);
  const int passes = png_set_interlace_handling(e.Png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < plan.Image->Height(); ++y) png_write_row(e.Png, MakeRow(e, plan, y));
  png_write_end(e.Png, e.Info);
  return {};
}

}  // namespace

std::string WritePng(const TWorkBitmap& source, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  if (source.Empty()) return "no image to save";
  // The pixel source: one bit per pixel when the last file read had one,
  // otherwise 24 bits.
  TWorkBitmap converted;
  const TWorkBitmap* image = &source;
  if (params.BitsPerSample == 1 && source.PixelFormat() != pf1Bit) {
    converted = ReduceToTwoColors(source).Image;
    image = &converted;
  } else if (params.BitsPerSample != 1 && source.PixelFormat() != pf24Bit) {
    converted = source;
    ConvertTo24Bit(converted);
    image = &converted;
  }
  TPlan plan;
  plan.Image = image;
  const bool translucent = alpha && !alpha->Full && alpha->Width == image->Width() && alpha->Height == image->Height();
  if (image->PixelFormat() == pf1Bit) {
    // A 1-bit source is always written as 1-bit gray, whatever the record's
    // sample count says.
    plan.ColorType = PNG_COLOR_TYPE_GRAY;
    plan.BitDepth = 1;
  } else if (params.SamplesPerPixel == 1) {
    plan.ColorType = PNG_COLOR_TYPE_PALETTE;
    plan.PaletteColors = params.BitsPerSample >= 8 ? 255 : std::min(1 << std::max(params.BitsPerSample, 1), 255);
    plan.Quantizer = std::make_unique<TQuantizer>(*image, plan.PaletteColors);
    plan.Alpha = translucent ? alpha : nullptr;
  } else if (translucent) {
    plan.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    plan.Alpha = alpha;
  }
  TEncoder e;
  e.Sink = &sink;
  e.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, OnError, OnWarning);
  if (!e.Png) return "PNG encoder could not start";
  e.Info = png_create_info_struct(e.Png);
  if (!e.Info) return "PNG encoder could not start";
  e.Row.resize(static_cast<std::size_t>(image->Width()) * 4);
  std::string error = Encode(e, plan, params);
  if (e.Failure) std::rethrow_exception(e.Failure);
  return error;
}

}  // namespace pictaro
