// PNG reading through libpng.
#include "imaging/formats/png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "imaging/formats/resolution.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

struct TDecoder {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::span<const std::uint8_t> Data;
  std::size_t Pos = 0;
  char Message[200] = {};
  bool Truncated = false;  // the error is the data running out
  bool RowsDone = false;   // every row is decoded: what follows is metadata only
  TDecodeTarget* Out = nullptr;
  std::vector<std::uint8_t> Rgba;  // rows with four channels, split afterwards
  std::vector<std::uint8_t> Bgr, Alpha;  // one split row on its way to a sink

  ~TDecoder() {
    if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
  }
};

void OnError(png_structp png, png_const_charp message) {
  auto* d = static_cast<TDecoder*>(png_get_error_ptr(png));
  std::snprintf(d->Message, sizeof(d->Message), "%s", message);
  png_longjmp(png, 1);
}

// libpng's warnings (a bad CRC in an ancillary chunk, an incorrect colour
// profile...) go to the run's log with the picture.
void OnWarning(png_structp png, png_const_charp message) {
  auto* d = static_cast<TDecoder*>(png_get_error_ptr(png));
  if (d->Out) AddWarning(*d->Out, std::string("PNG warning: ") + message);
}

void ReadData(png_structp png, png_bytep out, png_size_t size) {
  auto* d = static_cast<TDecoder*>(png_get_io_ptr(png));
  if (size > d->Data.size() - d->Pos) {
    d->Truncated = true;
    png_error(png, "truncated PNG data");
  }
  std::memcpy(out, d->Data.data() + d->Pos, size);
  d->Pos += size;
}

enum class TBits { None, Keep, Invert };

// 1-bit gray and black/white palette images stay 1-bit (1 = white); a
// white/black palette is inverted; any other 1-bit palette, and any 1-bit
// image with a transparent colour, is expanded (keeping colours and alpha).
TBits OneBitHandling(png_structp png, png_infop info) {
  if (png_get_bit_depth(png, info) != 1) return TBits::None;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) return TBits::None;
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_GRAY) return TBits::Keep;
  if (type != PNG_COLOR_TYPE_PALETTE) return TBits::None;
  png_colorp palette = nullptr;
  int count = 0;
  if (!png_get_PLTE(png, info, &palette, &count) || count != 2) return TBits::None;
  auto is = [](const png_color& c, int v) { return c.red == v && c.green == v && c.blue == v; };
  if (is(palette[0], 0) && is(palette[1], 255)) return TBits::Keep;
  if (is(palette[0], 255) && is(palette[1], 0)) return TBits::Invert;
  return TBits::None;
}

int SamplesOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

int DpiOf(png_uint_32 pixelsPerMetre) {
  return ClampDpi(static_cast<std::int64_t>(std::nearbyint(pixelsPerMetre * 2.54 / 100)));
}

// The iCCP profile, as libpng inflated it: libpng refuses one larger than its
// chunk allocation limit (8 MB) or whose length disagrees with its header.
void TakeIcc(png_structp png, png_infop info, TFormatParams& params) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0)
    params.Metadata.Icc.assign(profile, profile + length);
}

void TakeHeader(TDecoder& d, TFormatParams& params) {
  png_structp png = d.Png;
  png_infop info = d.Info;
  const int type = png_get_color_type(png, info);
  params.BitsPerSample = png_get_bit_depth(png, info);
  params.SamplesPerPixel = SamplesOf(type);
  params.Width = static_cast<int>(png_get_image_width(png, info));
  params.Height = static_cast<int>(png_get_image_height(png, info));
  params.PngInterlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  png_uint_32 xppm = 0, yppm = 0;
  int unit = 0;
  if (!png_get_pHYs(png, info, &xppm, &yppm, &unit) || unit != PNG_RESOLUTION_METER) xppm = yppm = 0;
  params.DpiX = DpiOf(xppm);
  params.DpiY = DpiOf(yppm);
  png_colorp palette = nullptr;
  int count = 0;
  if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &count)) {
    params.ColorMap.clear();
    for (int i = 0; i < count; ++i) params.ColorMap.push_back(MakeRGB(palette[i].red, palette[i].green, palette[i].blue));
    params.ColorMapCount = count;
  }
  TakeIcc(png, info, params);
}

TCodecStatus CheckSize(png_structp png, png_infop info, std::size_t fileSize, const TLimits& limits) {
  const std::uint64_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (TCodecStatus e = CheckImageSize(static_cast<std::int64_t>(w), static_cast<std::int64_t>(h), limits); e.Failed())
    return e;
  const std::uint64_t bits = std::uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
  const std::uint64_t raw = h * ((w * bits + 7) / 8 + 1);
  // Deflate cannot shrink data by more than about 1032:1 (the limit's
  // default): rows needing more than that many times the file's size are
  // refused before anything is allocated.
  if (raw / std::max<std::uint64_t>(limits.MaxExpansion, 1) > fileSize)
    return {TReadError::Truncated, "truncated PNG data: " + std::to_string(w) + " x " + std::to_string(h) +
                                       " needs more data than the file holds"};
  return {};
}

void SplitRgba(const std::uint8_t* rgba, std::uint8_t* bgr, std::uint8_t* alpha, int width) {
  for (int x = 0; x < width; ++x, rgba += 4, bgr += 3) {
    bgr[0] = rgba[0];
    bgr[1] = rgba[1];
    bgr[2] = rgba[2];
    alpha[x] = rgba[3];
  }
}

// Decodes every pass into the image (and the alpha plane for four channels).
void ReadRows(TDecoder& d, TDecodeTarget& out, int channels) {
  png_structp png = d.Png;
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, d.Info);
  const int w = out.Image.Width(), h = out.Image.Height();
  if (channels != 4) {
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < h; ++y) png_read_row(png, out.Image.Row(y), nullptr);
    return;
  }
  out.Alpha.Full = false;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  // Interlaced passes refine earlier rows, so they need every row kept.
  d.Rgba.assign(passes > 1 ? rowBytes * static_cast<std::size_t>(h) : rowBytes, 0);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = d.Rgba.data() + (passes > 1 ? rowBytes * static_cast<std::size_t>(y) : 0);
      png_read_row(png, row, nullptr);
      if (pass == passes - 1) SplitRgba(row, out.Image.Row(y), out.Alpha.Row(y), w);
    }
}

// Decodes the rows of a file without interlacing into the sink, splitting
// four channels into colour and alpha as ReadRows does.
void StreamRows(TDecoder& d, TRowSink& sink, int w, int h, int channels) {
  png_read_update_info(d.Png, d.Info);
  const std::size_t width = static_cast<std::size_t>(w);
  d.Rgba.assign(width * static_cast<std::size_t>(channels), 0);
  d.Bgr.assign(channels == 4 ? width * 3 : 0, 0);
  d.Alpha.assign(channels == 4 ? width : 0, 0);
  for (int y = 0; y < h; ++y) {
    png_read_row(d.Png, d.Rgba.data(), nullptr);
    if (channels == 4) {
      SplitRgba(d.Rgba.data(), d.Bgr.data(), d.Alpha.data(), w);
      sink.Row(y, d.Bgr.data(), d.Alpha.data());
    } else {
      sink.Row(y, d.Rgba.data(), nullptr);
    }
  }
}

// Inverts the pixels of a 1-bit image, leaving the padding bits clear.
void InvertBits(TWorkBitmap& image) {
  const int w = image.Width();
  const std::size_t full = static_cast<std::size_t>(w / 8);
  const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00 >> (w % 8));
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* row = image.Row(y);
    for (std::size_t i = 0; i < full; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    if (w % 8) row[full] = static_cast<std::uint8_t>(~row[full] & lastMask);
  }
}

bool StartsWith(const std::vector<std::uint8_t>& data, std::string_view prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// The Exif block (eXIf chunk, or the "Raw profile" texts ImageMagick
// writes), the XMP packet (iTXt "XML:com.adobe.xmp") and the IPTC records
// ("Raw profile type iptc", bare or inside Photoshop resources).
void TakeMetadata(png_structp png, png_infop info, TPictureMetadata& metadata) {
  png_uint_32 exifSize = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif && exifSize <= kMaxExifBytes)
    metadata.Exif.assign(exif, exif + exifSize);
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    const std::string_view key = texts[i].key ? texts[i].key : "";
    const std::size_t length = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE ? texts[i].itxt_length : texts[i].text_length;
    const std::string_view text(texts[i].text ? texts[i].text : "", texts[i].text ? length : 0);
    if (key == "XML:com.adobe.xmp" && metadata.Xmp.empty() && text.size() <= kMaxXmpBytes) {
      metadata.Xmp.assign(text.begin(), text.end());
    } else if ((key == "Raw profile type exif" || key == "Raw profile type APP1") && metadata.Exif.empty()) {
      metadata.Exif = DecodeRawProfile(text, kMaxExifBytes);
    } else if (key == "Raw profile type xmp" && metadata.Xmp.empty()) {
      metadata.Xmp = DecodeRawProfile(text, kMaxXmpBytes);
    } else if ((key == "Raw profile type iptc" || key == "Raw profile type 8bim") && metadata.Iptc.empty()) {
      auto bytes = DecodeRawProfile(text, kMaxIptcBytes);
      metadata.Iptc = !bytes.empty() && bytes[0] == 0x1C ? std::move(bytes) : IptcFromPhotoshop(bytes);
    }
  }
  // An Exif block copied from a JPEG marker keeps its "Exif\0\0" in front.
  if (StartsWith(metadata.Exif, std::string_view("Exif\0\0", 6))) metadata.Exif.erase(metadata.Exif.begin(), metadata.Exif.begin() + 6);
}

// Whether the sink takes the rows of a 24-bit file. It sees the metadata
// read so far (an orientation decides how it takes them); the record itself
// gets the metadata after the last chunk. Only getters run here, which never
// jump, so the copy is always destroyed.
bool OfferRows(TDecoder& d, const TFormatParams& params, TRowSink& sink) {
  TFormatParams early = params;
  TakeMetadata(d.Png, d.Info, early.Metadata);
  return sink.Begin(early, params.Width, params.Height, true);
}

// The part under libpng's error jump; objects with destructors live outside.
TCodecStatus Decode(TDecoder& d, TFormatParams& params, const TLimits& limits, TDecodeTarget& out) {
  if (setjmp(png_jmpbuf(d.Png))) {
    // A file cut after its last row still gives the whole picture.
    if (d.Truncated && d.RowsDone) {
      AddWarning(out, "truncated PNG file: the data after the last row is missing");
      return {};
    }
    if (d.Truncated) return {TReadError::Truncated, d.Message};
    return {TReadError::Corrupt, "PNG error: " + std::string(d.Message)};
  }
  png_set_read_fn(d.Png, &d, ReadData);
  png_set_user_limits(d.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(d.Png, d.Info);
  if (TCodecStatus e = CheckSize(d.Png, d.Info, d.Data.size(), limits); e.Failed()) return e;
  TakeHeader(d, params);
  if (out.HeaderOnly) return {};
  const TBits bits = OneBitHandling(d.Png, d.Info);
  const int w = params.Width, h = params.Height;
  int channels = 1;
  if (bits == TBits::None) {
    png_set_expand(d.Png);
    png_set_strip_16(d.Png);
    png_set_gray_to_rgb(d.Png);
    png_set_bgr(d.Png);
    const int type = png_get_color_type(d.Png, d.Info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.Png, d.Info, PNG_INFO_tRNS);
    channels = alpha ? 4 : 3;
  }
  // Interlaced passes refine rows already given, so only plain files stream.
  if (bits == TBits::None && !params.PngInterlaced && out.Rows) out.Started = OfferRows(d, params, *out.Rows);
  if (out.Started) {
    StreamRows(d, *out.Rows, w, h, channels);
  } else {
    out.Image.Allocate(w, h, bits == TBits::None ? pf24Bit : pf1Bit);
    out.Alpha.Allocate(w, h);
    ReadRows(d, out, channels);
  }
  if (bits == TBits::Invert) InvertBits(out.Image);
  d.RowsDone = true;
  png_read_end(d.Png, d.Info);  // texts after the pixels land in the same record
  return {};
}

}  // namespace

TCodecStatus ReadPng(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
    return {TReadError::BadSignature, "not a PNG file: bad signature"};
  TDecoder d;
  d.Data = file;
  d.Out = &out;
  d.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
  if (!d.Png) return {TReadError::CodecFailed, "PNG decoder could not start"};
  d.Info = png_create_info_struct(d.Png);
  if (!d.Info) return {TReadError::CodecFailed, "PNG decoder could not start"};
  TCodecStatus error = Decode(d, params, limits, out);
  if (!error.Failed()) TakeMetadata(d.Png, d.Info, params.Metadata);
  return error;
}

}  // namespace pictaro
