// JPEG writing through libjpeg(-turbo).
#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "imaging/color_profile.h"
#include "imaging/formats/jpeg.h"
#include "imaging/formats/jpeg_error.h"
#include "imaging/formats/jpeg_metadata.h"
#include "imaging/pixel_convert.h"

namespace pictaro {
namespace {

constexpr std::size_t kOutBuffer = 1 << 16;

struct TDestination {
  jpeg_destination_mgr Pub;
  TByteSink* Sink;
  std::vector<JOCTET> Buffer;
  std::exception_ptr Failure;  // a sink error, rethrown once libjpeg has let go
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<TDestination*>(cinfo->dest);
  dst->Pub.next_output_byte = dst->Buffer.data();
  dst->Pub.free_in_buffer = dst->Buffer.size();
}

void Flush(j_compress_ptr cinfo, std::size_t size) {
  auto* dst = reinterpret_cast<TDestination*>(cinfo->dest);
  try {
    dst->Sink->Write(dst->Buffer.data(), size);
  } catch (...) {
    // Exceptions must not cross libjpeg's C frames: keep it and jump out.
    dst->Failure = std::current_exception();
    FailJpeg(reinterpret_cast<j_common_ptr>(cinfo), "write failed");
  }
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<TDestination*>(cinfo->dest);
  Flush(cinfo, dst->Buffer.size());
  dst->Pub.next_output_byte = dst->Buffer.data();
  dst->Pub.free_in_buffer = dst->Buffer.size();
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dst = reinterpret_cast<TDestination*>(cinfo->dest);
  Flush(cinfo, dst->Buffer.size() - dst->Pub.free_in_buffer);
}

struct TEncoder {
  jpeg_compress_struct Info{};
  TJpegErrorManager Error;
  TDestination Dest{};
  bool Created = false;
  std::vector<std::uint8_t> Row;
  std::optional<TBgrToCmyk> Cmyk;  // for CMYK output
  std::vector<TJpegMarker> Markers;

  ~TEncoder() {
    if (Created) jpeg_destroy_compress(&Info);
  }
};

J_COLOR_SPACE OutputSpace(std::uint8_t code) {
  switch (code) {
    case 1: return JCS_GRAYSCALE;
    case 2: return JCS_YCbCr;
    case 3: return JCS_CMYK;
    case 4: return JCS_YCCK;
    default: return JCS_RGB;
  }
}

UINT16 Density(int dpi) { return static_cast<UINT16>(std::clamp(dpi == 0 ? kScreenDpi : dpi, 1, 65535)); }

void SetParameters(jpeg_compress_struct& info, const TFormatParams& params) {
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, OutputSpace(params.JpegColorSpace));
  info.density_unit = 1;
  info.X_density = Density(params.DpiX);
  info.Y_density = Density(params.DpiY);
  info.dct_method = params.JpegDctMethod == 1 ? JDCT_IFAST : params.JpegDctMethod == 2 ? JDCT_FLOAT : JDCT_ISLOW;
  info.optimize_coding = params.JpegOptimalHuffman ? TRUE : FALSE;
  info.smoothing_factor = std::clamp(params.JpegSmooth, 0, 100);
  jpeg_set_quality(&info, std::clamp(params.JpegQuality, 1, 100), TRUE);
  if (params.JpegProgressive) jpeg_simple_progression(&info);
}

// The markers of the last JPEG read: application markers and comments only,
// and no Adobe marker when the library writes its own. Exif, XMP and IPTC
// come from the metadata record.
void WriteMarkers(jpeg_compress_struct& info, const std::vector<TJpegMarker>& markers) {
  for (const TJpegMarker& m : markers) {
    const bool known = (m.Type >= JPEG_APP0 && m.Type <= JPEG_APP0 + 15) || m.Type == JPEG_COM;
    if (!known || m.Data.size() > 65533) continue;
    if (m.Type == JPEG_APP0 + 2 && IsJpegIccSegment(m.Data)) continue;  // the profile comes from the record
    if (m.Type == JPEG_APP0 + 14 && info.write_Adobe_marker && m.Data.size() >= 5 &&
        std::equal(m.Data.begin(), m.Data.begin() + 5, "Adobe"))
      continue;
    jpeg_write_marker(&info, m.Type, m.Data.data(), static_cast<unsigned>(m.Data.size()));
  }
}

// The picture's ICC profile, which libjpeg splits over APP2 markers, when it
// describes the components written (RGB for colour, gray for gray; CMYK
// output is made in the standard CMYK space and carries no profile).
void WriteIcc(jpeg_compress_struct& info, const TFormatParams& params) {
  const std::vector<std::uint8_t>& icc = params.Metadata.Icc;
  const TIccSpace wanted = info.jpeg_color_space == JCS_GRAYSCALE                                  ? TIccSpace::Gray
                           : info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? TIccSpace::Other
                                                                                                 : TIccSpace::Rgb;
  constexpr std::size_t kMaxInMarkers = 255 * 65519;  // 255 APP2 markers of 65519 profile bytes
  if (icc.empty() || icc.size() > kMaxInMarkers || IccColorSpace(icc) != wanted) return;
  jpeg_write_icc_profile(&info, icc.data(), static_cast<unsigned>(icc.size()));
}

// One row of the 24-bit image as the encoder's input: RGB, or CMYK.
void PrepareRow(const std::uint8_t* bgr, std::uint8_t* out, int width, const TBgrToCmyk* cmyk) {
  if (cmyk) {
    cmyk->Row(bgr, out, static_cast<std::size_t>(width));
    return;
  }
  for (int x = 0; x < width; ++x, bgr += 3) {
    *out++ = bgr[2];
    *out++ = bgr[1];
    *out++ = bgr[0];
  }
}

// The part under libjpeg's error jump; objects with destructors live in `e`.
TCodecStatus Encode(TEncoder& e, const TWorkBitmap& image, const TFormatParams& params) {
  if (setjmp(e.Error.Jump)) return {TReadError::CodecFailed, std::string("JPEG error: ") + e.Error.Message};
  jpeg_create_compress(&e.Info);
  e.Created = true;
  e.Info.dest = &e.Dest.Pub;
  e.Info.image_width = static_cast<JDIMENSION>(image.Width());
  e.Info.image_height = static_cast<JDIMENSION>(image.Height());
  const bool cmyk = params.JpegColorSpace == 3 || params.JpegColorSpace == 4;
  e.Info.input_components = cmyk ? 4 : 3;
  e.Info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  SetParameters(e.Info, params);
  jpeg_start_compress(&e.Info, TRUE);
  WriteMarkers(e.Info, e.Markers);
  WriteIcc(e.Info, params);
  if (cmyk) e.Cmyk.emplace();
  while (e.Info.next_scanline < e.Info.image_height) {
    PrepareRow(image.Row(static_cast<int>(e.Info.next_scanline)), e.Row.data(), image.Width(),
               e.Cmyk ? &*e.Cmyk : nullptr);
    JSAMPROW row = e.Row.data();
    jpeg_write_scanlines(&e.Info, &row, 1);
  }
  jpeg_finish_compress(&e.Info);
  return {};
}

}  // namespace

TCodecStatus WriteJpeg(const TWorkBitmap& source, const TAlphaMask*, TFormatParams& params, TByteSink& sink) {
  TWorkBitmap expanded;
  const TWorkBitmap* image = &As24Bit(source, expanded);
  if (image->Empty()) return {TReadError::NoImage, "no image to save"};
  TEncoder e;
  InstallJpegErrorManager(reinterpret_cast<j_common_ptr>(&e.Info), e.Error);
  e.Dest.Pub.init_destination = InitDestination;
  e.Dest.Pub.empty_output_buffer = EmptyOutput;
  e.Dest.Pub.term_destination = TermDestination;
  e.Dest.Sink = &sink;
  e.Dest.Buffer.resize(kOutBuffer);
  e.Row.resize(static_cast<std::size_t>(image->Width()) * 4);
  e.Markers = JpegMarkersToWrite(params.JpegMarkers, params.Metadata);
  TCodecStatus error = Encode(e, *image, params);
  if (e.Dest.Failure) std::rethrow_exception(e.Dest.Failure);
  return error;
}

}  // namespace pictaro
