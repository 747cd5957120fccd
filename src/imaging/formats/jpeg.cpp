// JPEG reading through libjpeg(-turbo).
#include "imaging/formats/jpeg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <jerror.h>  // the library's message codes

#include "imaging/color_profile.h"
#include "imaging/formats/exif_resolution.h"
#include "imaging/formats/jpeg_error.h"
#include "imaging/formats/jpeg_metadata.h"
#include "imaging/formats/resolution.h"

namespace pictaro {
namespace {

// How far into a file the start sequence FF D8 FF is looked for.
constexpr std::size_t kStartSearch = 100;
// Progressive files with more scans than this are refused: each scan costs
// a pass over the whole coefficient buffer, so a small hostile file could
// otherwise keep the decoder busy for minutes.
constexpr int kMaxScans = 1000;

struct TSource {
  jpeg_source_mgr Pub;
  const std::uint8_t* Data;
  std::size_t Size;
  bool Ended;  // the data ran out and an end marker was made up
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  auto* src = reinterpret_cast<TSource*>(cinfo->src);
  src->Ended = true;
  src->Pub.next_input_byte = kEnd;
  src->Pub.bytes_in_buffer = 2;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<TSource*>(cinfo->src);
  while (count > 0) {
    if (static_cast<std::size_t>(count) <= src->Pub.bytes_in_buffer) {
      src->Pub.next_input_byte += count;
      src->Pub.bytes_in_buffer -= static_cast<std::size_t>(count);
      return;
    }
    count -= static_cast<long>(src->Pub.bytes_in_buffer);
    FillInput(cinfo);
  }
}

void TermSource(j_decompress_ptr) {}

void LimitScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) FailJpeg(cinfo, "too many scans in a progressive JPEG file");
}

// Everything the decoder touches, kept out of the frame that calls setjmp.
struct TDecoder {
  jpeg_decompress_struct Info{};
  TJpegErrorManager Error;
  TSource Source{};
  jpeg_progress_mgr Progress{};
  bool Created = false;
  std::vector<std::uint8_t> CmykRow;
  std::unique_ptr<TCmykToBgr> Cmyk;  // made once the header is read
  std::unique_ptr<TRowsToSrgb> ToSrgb;  // set when rows go to sRGB as they are decoded
  std::vector<JSAMPROW> Rows;
  std::vector<std::uint8_t> Strip;  // rows on their way to a sink

  ~TDecoder() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

std::uint8_t ColorSpaceCode(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_RGB: return 0;
    case JCS_GRAYSCALE: return 1;
    case JCS_CMYK: return 3;
    case JCS_YCCK: return 4;
    default: return 2;
  }
}

int DpiFromDensity(int unit, int density) {
  return unit == 2 ? static_cast<int>(std::trunc(density * 2.54)) : density;
}

// Markers in file order, without a leading APP0 (the writer makes its own).
void TakeMarkers(const jpeg_decompress_struct& info, TFormatParams& params) {
  bool first = true;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    const bool skip = first && m->marker == JPEG_APP0;
    first = false;
    if (skip) continue;
    params.JpegMarkers.push_back(TJpegMarker{m->marker, std::vector<std::uint8_t>(m->data, m->data + m->data_length)});
  }
}

// The ICC profile spread over the APP2 markers, when they hold a complete one.
void TakeIcc(const jpeg_decompress_struct& info, TFormatParams& params) {
  std::vector<std::span<const std::uint8_t>> app2;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 2) app2.emplace_back(m->data, m->data_length);
  params.Metadata.Icc = AssembleJpegIcc(app2);
}

// Whatever the file claims, the record gets 1 ... 65535 dpi (0: the screen's),
// so no later arithmetic on the resolution can overflow.
void TakeResolution(const jpeg_decompress_struct& info, TFormatParams& params) {
  params.DpiX = ClampDpi(DpiFromDensity(info.density_unit, info.X_density));
  params.DpiY = ClampDpi(DpiFromDensity(info.density_unit, info.Y_density));
  if (info.X_density != 1 || info.Y_density != 1) return;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    if (auto exif = ReadExifResolution({m->data, m->data_length})) {
      params.DpiX = ClampDpi(exif->DpiX);
      params.DpiY = ClampDpi(exif->DpiY);
      return;
    }
  }
}

// The read scale: 1 full size, 2, 3, 4 for 1/2, 1/4, 1/8; 0 the smallest
// 1/8, 1/4 or 1/2 that is still at least the size asked for in the record
// (in both edges, or with JpegScaleEitherEdge in one of them: a picture
// fitted into a box keeping its proportions is sized by the edge that binds,
// and the full edge reaching d times the box's means the fitted picture is at
// most 1/d of the full one in both edges).
void ChooseScale(jpeg_decompress_struct& info, const TFormatParams& params) {
  info.scale_num = 1;
  info.scale_denom = 1;
  switch (params.JpegScale) {
    case 2: info.scale_denom = 2; break;
    case 3: info.scale_denom = 4; break;
    case 4: info.scale_denom = 8; break;
    case 0:
      if (params.Width <= 0 || params.Height <= 0) break;
      for (unsigned d : {8u, 4u, 2u}) {
        info.scale_denom = d;
        jpeg_calc_output_dimensions(&info);
        if (params.JpegScaleEitherEdge) {
          if (std::uint64_t(info.image_width) >= std::uint64_t(d) * unsigned(params.Width) ||
              std::uint64_t(info.image_height) >= std::uint64_t(d) * unsigned(params.Height))
            return;
        } else if (info.output_width >= static_cast<unsigned>(params.Width) &&
                   info.output_height >= static_cast<unsigned>(params.Height)) {
          return;
        }
      }
      info.scale_denom = 1;
      break;
    default: break;
  }
}

// Fills the record from the header; fails when the size is refused.
TCodecStatus TakeHeader(TDecoder& d, TFormatParams& params, const TLimits& limits) {
  jpeg_decompress_struct& info = d.Info;
  if (TCodecStatus e = CheckImageSize(info.image_width, info.image_height, limits); e.Failed()) return e;
  const std::uint8_t space = ColorSpaceCode(info.jpeg_color_space);
  const bool cmyk = space == 3 || space == 4;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  info.dct_method = params.JpegDctMethod == 1 ? JDCT_IFAST : params.JpegDctMethod == 2 ? JDCT_FLOAT : JDCT_ISLOW;
  ChooseScale(info, params);
  jpeg_calc_output_dimensions(&info);
  params.BitsPerSample = 8;
  params.SamplesPerPixel = space == 1 ? 1 : cmyk ? 4 : 3;
  params.JpegColorSpace = space;
  params.JpegProgressive = info.progressive_mode != 0;
  params.JpegScaleUsed = static_cast<int>(info.scale_denom);
  params.JpegFullWidth = static_cast<int>(info.image_width);
  params.JpegFullHeight = static_cast<int>(info.image_height);
  params.Width = static_cast<int>(info.output_width);
  params.Height = static_cast<int>(info.output_height);
  TakeResolution(info, params);
  TakeMarkers(info, params);
  MetadataFromJpegMarkers(params.JpegMarkers, params.Metadata);
  TakeIcc(info, params);
  return {};
}

// CMYK pictures become RGB here, as they are decoded: through their own
// profile or the standard CMYK one. Files with an Adobe marker store the
// samples inverted (255 = no ink), as Photoshop writes them. Other pictures
// are converted to sRGB as they are decoded when the record asks for it.
void PrepareColour(TDecoder& d, TFormatParams& params) {
  if (d.Info.out_color_space == JCS_CMYK) {
    d.CmykRow.resize(static_cast<std::size_t>(d.Info.output_width) * 4);
    d.Cmyk = std::make_unique<TCmykToBgr>(params.Metadata.Icc, d.Info.saw_Adobe_marker != 0);
  } else if (params.SrgbWhileDecoding && !params.Metadata.Icc.empty()) {
    // Each batch of rows is converted while it is still in the cache, which
    // saves a pass over the whole picture afterwards.
    d.ToSrgb = std::make_unique<TRowsToSrgb>(params.Metadata.Icc);
    if (d.ToSrgb->Usable())
      params.Metadata.Icc.clear();
    else
      d.ToSrgb.reset();
  }
}

// Reads rows until the image is complete or the data ends early. Returns the
// number of rows decoded.
JDIMENSION ReadRows(TDecoder& d, TWorkBitmap& image) {
  jpeg_decompress_struct& info = d.Info;
  const bool cmyk = info.out_color_space == JCS_CMYK;
  // A sequential file that ends early stops where its data stops; a
  // progressive one has all its data read already and gives every row at
  // the detail that arrived.
  const bool stopAtEnd = !jpeg_has_multiple_scans(&info);
  while (info.output_scanline < info.output_height && !(stopAtEnd && d.Source.Ended)) {
    const JDIMENSION y = info.output_scanline;
    if (cmyk) {
      JSAMPROW row = d.CmykRow.data();
      if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
      d.Cmyk->Row(d.CmykRow.data(), image.Row(static_cast<int>(y)), info.output_width);
    } else {
      JSAMPROW rows[16];
      const JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - y);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = image.Row(static_cast<int>(y + i));
      const JDIMENSION got = jpeg_read_scanlines(&info, rows, n);
      if (got == 0) break;
      if (d.ToSrgb) d.ToSrgb->Rows(image, static_cast<int>(y), static_cast<int>(got));
    }
  }
  return info.output_scanline;
}

// Reads rows into a small strip and hands them to the sink; stops as
// ReadRows does. Returns the number of rows decoded.
JDIMENSION StreamRows(TDecoder& d, TRowSink& sink) {
  jpeg_decompress_struct& info = d.Info;
  const bool cmyk = info.out_color_space == JCS_CMYK;
  const bool stopAtEnd = !jpeg_has_multiple_scans(&info);
  const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 3;
  // libjpeg hands out up to rec_outbuf_height rows per call (its upsampled
  // row group); a strip of that many keeps every call whole.
  const JDIMENSION strip = cmyk ? 1 : std::clamp<JDIMENSION>(static_cast<JDIMENSION>(info.rec_outbuf_height), 1, 16);
  d.Strip.resize(rowBytes * strip);
  JSAMPROW rows[16];
  for (JDIMENSION i = 0; i < strip; ++i) rows[i] = d.Strip.data() + rowBytes * i;
  while (info.output_scanline < info.output_height && !(stopAtEnd && d.Source.Ended)) {
    const JDIMENSION y = info.output_scanline;
    if (cmyk) {
      JSAMPROW row = d.CmykRow.data();
      if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
      d.Cmyk->Row(d.CmykRow.data(), d.Strip.data(), info.output_width);
      sink.Row(static_cast<int>(y), d.Strip.data(), nullptr);
    } else {
      const JDIMENSION n = jpeg_read_scanlines(&info, rows, std::min<JDIMENSION>(strip, info.output_height - y));
      if (n == 0) break;
      for (JDIMENSION i = 0; i < n; ++i) sink.Row(static_cast<int>(y + i), rows[i], nullptr);
    }
  }
  return info.output_scanline;
}

// The part that runs under libjpeg's error jump. Objects with destructors
// live in `d`, `params` and `out`, none in this frame.
TCodecStatus Decode(TDecoder& d, std::span<const std::uint8_t> data, TFormatParams& params, const TLimits& limits,
                    TDecodeTarget& out) {
  if (setjmp(d.Error.Jump)) {
    // libjpeg's own refusals of sizes and features keep their kind.
    const int code = d.Error.Pub.msg_code;
    // Data that ran out (an end marker was made up) is a truncation,
    // whatever libjpeg then found missing.
    TReadError kind = d.Source.Ended ? TReadError::Truncated : TReadError::Corrupt;
    if (code == JERR_IMAGE_TOO_BIG || code == JERR_WIDTH_OVERFLOW) kind = TReadError::TooLarge;
    if (code == JERR_ARITH_NOTIMPL || code == JERR_CCIR601_NOTIMPL || code == JERR_FRACT_SAMPLE_NOTIMPL ||
        code == JERR_NOTIMPL)
      kind = TReadError::Unsupported;
    return {kind, std::string("JPEG error: ") + d.Error.Message};
  }
  jpeg_create_decompress(&d.Info);
  d.Created = true;
  d.Source.Pub.init_source = InitSource;
  d.Source.Pub.fill_input_buffer = FillInput;
  d.Source.Pub.skip_input_data = SkipInput;
  d.Source.Pub.resync_to_restart = jpeg_resync_to_restart;
  d.Source.Pub.term_source = TermSource;
  d.Source.Pub.next_input_byte = data.data();
  d.Source.Pub.bytes_in_buffer = data.size();
  d.Info.src = &d.Source.Pub;
  d.Progress.progress_monitor = LimitScans;
  d.Info.progress = &d.Progress;
  jpeg_save_markers(&d.Info, JPEG_COM, 0xFFFF);
  for (int m = 0; m < 16; ++m) jpeg_save_markers(&d.Info, JPEG_APP0 + m, 0xFFFF);
  if (jpeg_read_header(&d.Info, TRUE) != JPEG_HEADER_OK)
    return {TReadError::NoImage, "JPEG error: no image in the file"};
  if (d.Source.Ended) return {TReadError::Truncated, "truncated JPEG data"};
  if (TCodecStatus e = TakeHeader(d, params, limits); e.Failed()) return e;
  if (out.HeaderOnly) return {};
  jpeg_start_decompress(&d.Info);
  const int width = static_cast<int>(d.Info.output_width), height = static_cast<int>(d.Info.output_height);
  // Rows converted to sRGB on the way are for pictures that keep their size:
  // those are decoded whole.
  out.Started = out.Rows && !params.SrgbWhileDecoding && out.Rows->Begin(params, width, height, false);
  JDIMENSION rows = 0;
  PrepareColour(d, params);
  if (out.Started) {
    rows = StreamRows(d, *out.Rows);
  } else {
    out.Image.Allocate(width, height, pf24Bit);
    rows = ReadRows(d, out.Image);
  }
  if (d.Source.Ended || rows < d.Info.output_height) return {TReadError::Truncated, "truncated JPEG data"};
  jpeg_finish_decompress(&d.Info);
  // Every row arrived; only the end marker is missing.
  if (d.Source.Ended) AddWarning(out, "truncated JPEG file: the end marker is missing");
  return {};
}

// Offset of the first FF D8 FF that starts within the first 100 bytes.
std::optional<std::size_t> FindStart(std::span<const std::uint8_t> file) {
  // The sequence may begin at any of the first kStartSearch bytes and run
  // past them.
  for (std::size_t i = 0; i < kStartSearch && i + 2 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xD8 && file[i + 2] == 0xFF) return i;
  return std::nullopt;
}

}  // namespace

TCodecStatus ReadJpeg(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out) {
  auto start = FindStart(file);
  if (!start) return {TReadError::BadSignature, "not a JPEG file: no start marker in the first 100 bytes"};
  TDecoder d;
  InstallJpegErrorManager(reinterpret_cast<j_common_ptr>(&d.Info), d.Error);
  TCodecStatus status = Decode(d, file.subspan(*start), params, limits, out);
  for (const std::string& warning : d.Error.Warnings) AddWarning(out, "JPEG warning: " + warning);
  return status;
}

}  // namespace pictaro
