/*
 * Reads HEIF and AVIF files and writes AVIF and HEIC through libheif, loaded and initialised once
 * per process. Each libheif object is held by a unique_ptr with a matching release functor, and
 * most libheif errors become statuses through Reason. Reading takes the primary image and decodes
 * it to interleaved RGB(A) at 8 or 16 bits. StorePlane then narrows it to the BGR working image
 * and an alpha mask, and Exif, XMP and an ICC profile are copied afterwards. Writing fills an
 * 8-bit RGB(A) plane and sets quality, colour description and metadata. libheif's output is
 * collected in memory before a single write to the sink.
 */
#include "imaging/formats/heif.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/canvas.h"
#include "imaging/exif.h"
#include "imaging/metadata.h"
#include "imaging/formats/heif_library.h"

namespace pictaro {
namespace {

// Largest ICC profile taken from a file.
constexpr std::size_t kMaxProfileBytes = 4 << 20;

// Owners of libheif's objects, so every early return frees them.
struct TContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct THandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct TImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct TEncoderFree {
  void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct TEncodingOptionsFree {
  void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};
struct TNclxFree {
  void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};
using TContext = std::unique_ptr<heif_context, TContextFree>;
using THandle = std::unique_ptr<heif_image_handle, THandleFree>;
using TImage = std::unique_ptr<heif_image, TImageFree>;
using TEncoder = std::unique_ptr<heif_encoder, TEncoderFree>;

// libheif is loaded on first use and loads its codec plugins once per
// process; the reference it keeps is never given back, which is what a
// process-long cache wants. False when the library cannot be loaded.
bool InitLibheif() {
  // A function-local static is initialised once even with concurrent callers, so heif_init runs at
  // most once and every later call returns the stored result.
  static const bool done = [] {
    // A non-empty Error means the library could not be loaded, and heif_init is then never called.
    if (!HeifLibrary().Error.empty()) return false;
    heif_init(nullptr);
    return true;
  }();
  return done;
}

TCodecStatus Unavailable() {
  // The load error text is carried along so the message says why support is missing.
  return {TReadError::CodecFailed, "HEIF and AVIF support is not available: " + HeifLibrary().Error};
}

// libheif's error as a status: `what` and the library's message, with the
// code its error class gives (`otherwise` for the classes that say nothing
// more than that the file or the library failed).
TCodecStatus Reason(const heif_error& e, const std::string& what, TReadError otherwise) {
  std::string reason = what;
  // The library message is added only when it is present and not empty.
  if (e.message && *e.message) reason += std::string(": ") + e.message;
  TReadError code = otherwise;
  // End of data is tested first, so a truncated file reports truncation whatever its error class.
  if (e.subcode == heif_suberror_End_of_data) code = TReadError::Truncated;
  else if (e.code == heif_error_Unsupported_filetype || e.code == heif_error_Unsupported_feature)
    code = TReadError::Unsupported;
  else if (e.code == heif_error_Memory_allocation_error) code = TReadError::OutOfMemory;
  return {code, std::move(reason)};
}

void TakeMetadata(heif_image_handle* handle, TPictureMetadata& metadata) {
  // A null type filter counts every metadata block of the image.
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
  if (count > 0) {
    // At most 64 IDs are fetched; n below is how many the library actually filled in.
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::min(count, 64)));
    const int n = heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(),
                                                                   static_cast<int>(ids.size()));
    for (int i = 0; i < n; ++i) {
      const char* type = heif_image_handle_get_metadata_type(handle, ids[i]);
      const char* content = heif_image_handle_get_metadata_content_type(handle, ids[i]);
      const bool isExif = type && std::strcmp(type, "Exif") == 0;
      // XMP is stored as a mime item with the RDF/XML content type.
      const bool isXmp = type && std::strcmp(type, "mime") == 0 && content &&
                         std::strcmp(content, "application/rdf+xml") == 0;
      if (!isExif && !isXmp) continue;
      // Only the first usable block of each kind is taken; later ones are skipped.
      if ((isExif && !metadata.Exif.empty()) || (isXmp && !metadata.Xmp.empty())) continue;
      const std::size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
      // Empty or oversized blocks are skipped. An Exif item is allowed 10 bytes beyond the Exif
      // limit.
      if (size == 0 || size > (isExif ? kMaxExifBytes + 10 : kMaxXmpBytes)) continue;
      std::vector<std::uint8_t> data(size);
      // A block that fails to read is skipped, which leaves the field empty for a later block of
      // the same kind.
      if (heif_image_handle_get_metadata(handle, ids[i], data.data()).code != heif_error_Ok) continue;
      if (isExif)
        metadata.Exif = ExifFromIsoBmffItem(data);
      else
        metadata.Xmp = std::move(data);
    }
  }
  // The pixels come out already turned by the file's own transformations;
  // an Exif orientation beside them only describes the coded picture.
  if (!metadata.Exif.empty() && !SetExifOrientation(metadata.Exif, 1)) metadata.Exif.clear();

  const heif_color_profile_type profileType = heif_image_handle_get_color_profile_type(handle);
  // Only raw ICC profiles are copied; an nclx-only colour description leaves Icc empty.
  if (profileType == heif_color_profile_type_prof || profileType == heif_color_profile_type_rICC) {
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size > 0 && size <= kMaxProfileBytes) {
      metadata.Icc.resize(size);
      // A failed read clears the buffer, so no half-filled profile is kept.
      if (heif_image_handle_get_raw_color_profile(handle, metadata.Icc.data()).code != heif_error_Ok)
        metadata.Icc.clear();
    }
  }
}

// Copies interleaved 8-bit RGB(A) or 16-bit little-endian RRGGBB(AA) rows
// with `bits` significant bits into the target.
void StorePlane(const std::uint8_t* plane, int stride, int w, int h, bool alpha, int bits, TDecodeTarget& out) {
  // The image is always 24-bit; the alpha mask is allocated only when the source has alpha.
  out.Image.Allocate(w, h, pf24Bit);
  if (alpha) out.Alpha.Allocate(w, h);
  const int channels = alpha ? 4 : 3;
  const bool wide = bits > 8;
  const std::uint32_t maxValue = (1u << bits) - 1;
  auto sample = [&](const std::uint8_t* p) -> std::uint8_t {
    if (!wide) return *p;
    // Reads a little-endian 16-bit sample, clamped to the stated range in case higher bits are
    // set.
    const std::uint32_t v = std::min<std::uint32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8), maxValue);
    // Rounds to the nearest 8-bit value. With 10 bits, 1023 maps to 255 and 512 to (512 * 255 +
    // 511) / 1023 = 128.
    return static_cast<std::uint8_t>((v * 255 + maxValue / 2) / maxValue);
  };
  // A 16-bit sample takes two bytes, so channel offsets and the pixel step double.
  const int step = wide ? 2 : 1;
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::uint8_t* dst = out.Image.Row(y);
    for (int x = 0; x < w; ++x, src += channels * step, dst += 3) {
      dst[0] = sample(src + 2 * step);  // the working image is BGR
      dst[1] = sample(src + step);
      dst[2] = sample(src);
      if (alpha) {
        const std::uint8_t a = sample(src + 3 * step);
        out.Alpha.Row(y)[x] = a;
        opaque = opaque && a == 255;
      }
    }
  }
  if (alpha) out.Alpha.Full = opaque;
  // A wholly opaque mask is dropped, so the target reports no alpha and the picture counts as
  // three samples per pixel.
  if (alpha && opaque) out.Alpha = TAlphaMask{};
}

// libheif's writer callback appends each chunk to the vector passed as userdata. An exception
// cannot cross into the C library, so an allocation failure becomes a libheif error.
heif_error WriteToVector(heif_context*, const void* data, size_t size, void* userdata) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(userdata);
  try {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  } catch (...) {
    return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
  }
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

TCodecStatus ReadHeif(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out) {
  // A HEIF or AVIF file starts with an ftyp box, whose type sits at bytes 4 to 7 after the 4-byte
  // box size.
  if (file.size() < 12 || std::memcmp(file.data() + 4, "ftyp", 4) != 0)
    return {TReadError::BadSignature, "not a HEIF or AVIF file"};
  if (!InitLibheif()) return Unavailable();
  TContext context(heif_context_alloc());
  // Allocation failure is thrown rather than returned as a status.
  if (!context) throw std::bad_alloc();
  // One decoding thread: the batch run already keeps every core busy with
  // whole pictures.
  heif_context_set_max_decoding_threads(context.get(), 1);
  // libheif reads the caller's bytes in place, so the data must outlive the context. It does here,
  // because the context is freed before returning.
  heif_error e = heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
  if (e.code != heif_error_Ok) return Reason(e, "damaged HEIF data", TReadError::Corrupt);
  heif_image_handle* rawHandle = nullptr;
  e = heif_context_get_primary_image_handle(context.get(), &rawHandle);
  if (e.code != heif_error_Ok) return Reason(e, "damaged HEIF data", TReadError::Corrupt);
  // Owned from here on, so every later early return releases the handle.
  THandle handle(rawHandle);
  const int w = heif_image_handle_get_width(handle.get());
  const int h = heif_image_handle_get_height(handle.get());
  // The size is checked before any pixels are decoded.
  if (TCodecStatus err = CheckImageSize(w, h, limits); err.Failed()) return err;
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  if (out.HeaderOnly) {
    // The size libheif gives is the one after the file's own turning and
    // cropping, as a full read hands it out.
    params.BitsPerSample = 8;
    params.SamplesPerPixel = alpha ? 4 : 3;
    params.Width = w;
    params.Height = h;
    return {};
  }
  // A smaller or negative depth counts as 8. Deeper images are decoded to 16-bit little-endian
  // samples, which StorePlane narrows.
  const int bits = std::max(heif_image_handle_get_luma_bits_per_pixel(handle.get()), 8);
  if (bits > 16) return {TReadError::Unsupported, "unsupported HEIF sample depth: " + std::to_string(bits) + " bits"};
  const heif_chroma chroma = bits > 8 ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                      : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* rawImage = nullptr;
  e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, nullptr);
  if (e.code != heif_error_Ok) return Reason(e, "cannot decode the HEIF picture", TReadError::Corrupt);
  TImage image(rawImage);
  // The decoded plane's size is checked again, since that is what gets copied.
  const int iw = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int ih = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (TCodecStatus err = CheckImageSize(iw, ih, limits); err.Failed()) return err;
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int planeBits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  // Rejects a missing plane, a non-positive stride, or a depth StorePlane cannot scale.
  if (!plane || stride <= 0 || planeBits < 1 || planeBits > 16)
    return {TReadError::Corrupt, "cannot decode the HEIF picture"};
  const int bytesPerPixel = (alpha ? 4 : 3) * (planeBits > 8 ? 2 : 1);
  // Each row must hold at least iw pixels, so StorePlane's reads stay within a row's stride.
  if (stride / bytesPerPixel < iw) return {TReadError::Corrupt, "cannot decode the HEIF picture"};
  StorePlane(plane, stride, iw, ih, alpha, planeBits, out);

  params.BitsPerSample = 8;
  // Four samples per pixel only when StorePlane kept the alpha mask.
  params.SamplesPerPixel = out.Alpha.Empty() ? 3 : 4;
  params.Width = iw;
  params.Height = ih;
  // Metadata is taken only after the pixels decode; a header-only read leaves it untouched.
  TakeMetadata(handle.get(), params.Metadata);
  return {};
}

bool CanWriteAvif() {
  // True only when libheif loads and offers an AV1 encoder.
  return InitLibheif() && heif_have_encoder_for_format(heif_compression_AV1) != 0;
}

namespace {

TCodecStatus WriteHeifImage(heif_compression_format compression, const char* name, const TWorkBitmap& image,
                            const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  const std::string failed = std::string("the ") + name + " encoder failed";
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return {TReadError::NoImage, "nothing to write"};
  if (w > 65535 || h > 65535)
    return {TReadError::TooLarge, std::string("image too large for ") + name + " (65535 pixels at most)"};
  if (!InitLibheif()) return Unavailable();
  TContext context(heif_context_alloc());
  if (!context) throw std::bad_alloc();
  heif_encoder* rawEncoder = nullptr;
  heif_error e = heif_context_get_encoder_for_format(context.get(), compression, &rawEncoder);
  if (e.code != heif_error_Ok)
    return Reason(e, std::string("this build has no ") + name + " encoder", TReadError::Unsupported);
  TEncoder encoder(rawEncoder);
  // Quality is clamped to 1...100. 100 selects lossless coding; lower values set the lossy
  // quality.
  const int quality = std::clamp(params.AvifQuality, 1, 100);
  if (quality >= 100)
    heif_encoder_set_lossless(encoder.get(), 1);
  else
    heif_encoder_set_lossy_quality(encoder.get(), quality);
  // Faster than the encoder's default speed at a small cost in size, and one
  // thread: a batch already runs a picture per core. Encoders without these
  // parameters keep their defaults.
  heif_encoder_set_parameter_integer(encoder.get(), "speed", 7);
  heif_encoder_set_parameter_integer(encoder.get(), "threads", 1);

  // Alpha is written only when the mask has transparent pixels and matches the image size.
  // Otherwise the output has three channels.
  const bool withAlpha = alpha && !alpha->Full && alpha->Width == w && alpha->Height == h;
  heif_image* rawImage = nullptr;
  e = heif_image_create(w, h, heif_colorspace_RGB, withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                        &rawImage);
  if (e.code != heif_error_Ok) return Reason(e, failed, TReadError::CodecFailed);
  TImage picture(rawImage);
  // A single interleaved 8-bit plane holds all channels.
  e = heif_image_add_plane(picture.get(), heif_channel_interleaved, w, h, 8);
  if (e.code != heif_error_Ok) return Reason(e, failed, TReadError::CodecFailed);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
  if (!plane) return {TReadError::CodecFailed, failed};
  const int channels = withAlpha ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    // Rows are addressed by libheif's stride, which may exceed the packed row width.
    std::uint8_t* dst = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < w; ++x, dst += channels) {
      const TRGB c = CanvasPixel(image, x, y);
      // The plane takes red, green, blue in that order, unlike the BGR working image.
      dst[0] = c.r;
      dst[1] = c.g;
      dst[2] = c.b;
      if (withAlpha) dst[3] = alpha->Row(y)[x];
    }
  }
  const auto& metadata = params.Metadata;
  // An ICC profile is attached as a raw "prof" profile.
  if (!metadata.Icc.empty())
    heif_image_set_raw_color_profile(picture.get(), "prof", metadata.Icc.data(), metadata.Icc.size());

  // Lossless needs the colours coded as they are: RGB without a conversion
  // matrix and no chroma reduction, said in an nclx box beside any profile.
  std::unique_ptr<heif_encoding_options, TEncodingOptionsFree> options(heif_encoding_options_alloc());
  // nclx must live until the encode call below, since options only points at it.
  std::unique_ptr<heif_color_profile_nclx, TNclxFree> nclx;
  if (!options) throw std::bad_alloc();
  if (quality >= 100) {
    nclx.reset(heif_nclx_color_profile_alloc());
    if (!nclx) throw std::bad_alloc();
    nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
    nclx->full_range_flag = 1;
    options->output_nclx_profile = nclx.get();
    // Keeps both the ICC profile and the nclx box when a profile was attached.
    options->save_two_colr_boxes_when_ICC_and_nclx_available = 1;
    // Asks for full-resolution chroma from encoders that take this parameter.
    heif_encoder_set_parameter_string(encoder.get(), "chroma", "444");
  }

  heif_image_handle* rawHandle = nullptr;
  // Encoding adds the picture to the context and returns its handle, to which the metadata blocks
  // below attach.
  e = heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &rawHandle);
  if (e.code != heif_error_Ok) return Reason(e, failed, TReadError::CodecFailed);
  THandle handle(rawHandle);
  // A block the container refuses leaves the picture without it rather than
  // unwritten, as for the other formats.
  if (!metadata.Exif.empty() && metadata.Exif.size() <= kMaxExifBytes)
    heif_context_add_exif_metadata(context.get(), handle.get(), metadata.Exif.data(),
                                   static_cast<int>(metadata.Exif.size()));
  // As for Exif, an oversized or refused XMP block is left out without failing the write.
  if (!metadata.Xmp.empty() && metadata.Xmp.size() <= kMaxXmpBytes)
    heif_context_add_XMP_metadata(context.get(), handle.get(), metadata.Xmp.data(),
                                  static_cast<int>(metadata.Xmp.size()));

  std::vector<std::uint8_t> bytes;
  // Writer API version 1 with the collecting callback, so the whole file is gathered in memory
  // first.
  heif_writer writer{1, WriteToVector};
  e = heif_context_write(context.get(), &writer, &bytes);
  if (e.code != heif_error_Ok) return Reason(e, failed, TReadError::CodecFailed);
  // Only a complete encoding reaches the sink, in a single write.
  sink.Write(bytes.data(), bytes.size());
  return {};
}

}  // namespace

TCodecStatus WriteAvif(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  // AVIF uses the AV1 encoder, and HEIC below uses the HEVC one.
  return WriteHeifImage(heif_compression_AV1, "AVIF", image, alpha, params, sink);
}

TCodecStatus WriteHeic(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  return WriteHeifImage(heif_compression_HEVC, "HEIC", image, alpha, params, sink);
}

}  // namespace pictaro
