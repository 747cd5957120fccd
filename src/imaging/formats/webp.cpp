/*
 * Reads the first frame of a still or animated WebP file through libwebp into a 24-bit image plus
 * an optional alpha plane, and writes the working image back as lossy or lossless WebP. On
 * reading, ReadWebp checks the header and size limits, decodes to BGRA, lets StoreBgra split the
 * pixels, then TakeMetadata pulls the ICCP, EXIF and XMP chunks through the demuxer. On writing,
 * WriteWebp packs the canvas into a BGR or BGRA buffer, encodes it, and WriteWithChunks wraps the
 * result in an extended file through the muxer when there is metadata. Each libwebp buffer is
 * freed on every path, including when the sink throws.
 */
#include "imaging/formats/webp.h"

#include <algorithm>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <new>

#include "imaging/canvas.h"
#include "imaging/color_profile.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

// Splits BGRA rows into the 24-bit image and, when any pixel is not
// opaque, the alpha plane.
void StoreBgra(const std::uint8_t* bgra, int w, int h, bool hasAlpha, TDecodeTarget& out) {
  out.Image.Allocate(w, h, pf24Bit);
  if (hasAlpha) out.Alpha.Allocate(w, h);
  // Stays true only while every alpha byte read so far is 255.
  bool full = true;
  for (int y = 0; y < h; ++y) {
    // Row offsets are computed in size_t, so the offset of a late row in a large image is never
    // formed in int arithmetic.
    const std::uint8_t* src = bgra + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    std::uint8_t* dst = out.Image.Row(y);
    for (int x = 0; x < w; ++x, src += 4, dst += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      if (hasAlpha) {
        out.Alpha.Row(y)[x] = src[3];
        full = full && src[3] == 255;
      }
    }
  }
  if (hasAlpha) out.Alpha.Full = full;
  // An all-opaque plane is dropped, so callers see an empty alpha and ReadWebp reports 3 samples
  // even when the header announced alpha.
  if (hasAlpha && full) out.Alpha = TAlphaMask{};
}

// The animation decoder returns the whole composited canvas, so the image takes the canvas size
// rather than the size of the first frame. Alpha is always requested because the canvas can have
// transparent areas, and StoreBgra drops it again when every pixel is opaque.
TCodecStatus ReadAnimatedFirstFrame(std::span<const std::uint8_t> file, TDecodeTarget& out) {
  WebPData data{file.data(), file.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return {TReadError::Corrupt, "damaged animated WebP data"};
  WebPAnimInfo info;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  // A default status means success, so only the failure branch below sets it.
  TCodecStatus error;
  if (!WebPAnimDecoderGetInfo(decoder, &info) || !WebPAnimDecoderGetNext(decoder, &frame, &timestamp))
    error = {TReadError::Corrupt, "damaged animated WebP data"};
  else
    StoreBgra(frame, static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height), true, out);
  // The frame buffer belongs to the decoder, so StoreBgra must copy it before this deletion.
  WebPAnimDecoderDelete(decoder);
  return error;
}

// The ICCP, EXIF and XMP chunks of an extended (VP8X) file.
void TakeMetadata(std::span<const std::uint8_t> file, TPictureMetadata& metadata) {
  WebPData data{file.data(), file.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  // A file the demuxer cannot parse gives no metadata; the picture has already been read by then.
  if (!demux) return;
  auto take = [&](const char* fourcc, std::vector<std::uint8_t>& block, std::size_t limit) {
    WebPChunkIterator chunk;
    // Index 1 asks for the first chunk with this FourCC; a missing chunk leaves the block
    // untouched.
    if (!WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) return;
    // A chunk over its limit is skipped and not copied, but its iterator is still released.
    if (chunk.chunk.size <= limit) block.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  };
  take("ICCP", metadata.Icc, kMaxIccSize);
  take("EXIF", metadata.Exif, kMaxExifBytes);
  take("XMP ", metadata.Xmp, kMaxXmpBytes);
  WebPDemuxDelete(demux);
  // Some writers keep the "Exif\0\0" of the JPEG marker in front.
  if (metadata.Exif.size() >= 6 && std::memcmp(metadata.Exif.data(), "Exif\0\0", 6) == 0)
    metadata.Exif.erase(metadata.Exif.begin(), metadata.Exif.begin() + 6);
}

// Writes the encoded picture, in an extended file with the metadata chunks
// when there are any: WebPMux writes the VP8X header and its flags. The ICC
// profile goes in when it is an RGB one.
void WriteWithChunks(const WebPData& image, const TFormatParams& params, TByteSink& sink) {
  // An empty block stands for a profile that is left out; it is static so the reference held in
  // chunks outlives this call.
  static const std::vector<std::uint8_t> kNone;
  const std::vector<std::uint8_t>& icc =
      IccColorSpace(params.Metadata.Icc) == TIccSpace::Rgb ? params.Metadata.Icc : kNone;
  const struct {
    const char* FourCC;
    const std::vector<std::uint8_t>& Data;
  } chunks[] = {{"ICCP", icc}, {"EXIF", params.Metadata.Exif}, {"XMP ", params.Metadata.Xmp}};
  bool any = false;
  for (const auto& c : chunks) any = any || !c.Data.empty();
  // With no metadata, the simple file from the encoder is written unchanged.
  if (!any) {
    sink.Write(image.bytes, image.size);
    return;
  }
  // Passing 0 as copy_data makes the muxer reference the encoded bytes rather than copy them, so
  // `image` must stay alive until the assembly below.
  WebPMux* mux = WebPMuxCreate(&image, 0);
  if (!mux) throw std::bad_alloc();
  WebPData assembled{nullptr, 0};
  bool ok = true;
  for (const auto& c : chunks) {
    if (c.Data.empty()) continue;
    WebPData data{c.Data.data(), c.Data.size()};
    // The && stops setting chunks after the first one the muxer refuses.
    ok = ok && WebPMuxSetChunk(mux, c.FourCC, &data, 1) == WEBP_MUX_OK;
  }
  ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  // The assembled data is a separate buffer, so the muxer can be deleted before it is written.
  WebPMuxDelete(mux);
  try {
    // A chunk the muxer refuses leaves the picture without metadata rather than unwritten.
    if (ok) sink.Write(assembled.bytes, assembled.size);
    else sink.Write(image.bytes, image.size);
  } catch (...) {
    WebPDataClear(&assembled);
    throw;
  }
  WebPDataClear(&assembled);
}

}  // namespace

TCodecStatus ReadWebp(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                      TDecodeTarget& out) {
  WebPBitstreamFeatures features;
  // Header statuses map to read errors; any status not listed counts as a wrong signature.
  switch (WebPGetFeatures(file.data(), file.size(), &features)) {
    case VP8_STATUS_OK: break;
    case VP8_STATUS_NOT_ENOUGH_DATA: return {TReadError::Truncated, "truncated WebP file: the header is incomplete"};
    case VP8_STATUS_UNSUPPORTED_FEATURE: return {TReadError::Unsupported, "unsupported WebP feature"};
    default: return {TReadError::BadSignature, "not a WebP file"};
  }
  // Size limits are checked before any pixel buffer is allocated.
  if (TCodecStatus e = CheckImageSize(features.width, features.height, limits); e.Failed()) return e;
  if (out.HeaderOnly) {
    // The header tells whether an alpha channel is stored, not whether any
    // pixel uses it.
    params.BitsPerSample = 8;
    params.SamplesPerPixel = features.has_alpha ? 4 : 3;
    params.Width = features.width;
    params.Height = features.height;
    return {};
  }
  TCodecStatus error;
  if (features.has_animation) {
    error = ReadAnimatedFirstFrame(file, out);
  } else {
    int w = 0, h = 0;
    std::uint8_t* bgra = WebPDecodeBGRA(file.data(), file.size(), &w, &h);
    // The decoder returns null when the data cannot be decoded.
    if (!bgra) return {TReadError::Corrupt, "damaged WebP data"};
    StoreBgra(bgra, w, h, features.has_alpha != 0, out);
    WebPFree(bgra);
  }
  if (error.Failed()) return error;
  params.BitsPerSample = 8;
  // The sample count follows the alpha that survived StoreBgra, not the header flag.
  params.SamplesPerPixel = out.Alpha.Empty() ? 3 : 4;
  params.Width = out.Image.Width();
  params.Height = out.Image.Height();
  // Metadata is read only after a successful decode.
  TakeMetadata(file, params.Metadata);
  return {};
}

TCodecStatus WriteWebp(const TWorkBitmap& image, const TAlphaMask* alpha, TFormatParams& params, TByteSink& sink) {
  const int w = image.Width(), h = image.Height();
  // The dimension limit is checked before the pixel buffer is allocated.
  if (w > WEBP_MAX_DIMENSION || h > WEBP_MAX_DIMENSION)
    return {TReadError::TooLarge, "image too large for WebP (16383 pixels at most)"};
  // A mask that is fully opaque or not the image's size is ignored, and the image is written
  // without alpha.
  const bool withAlpha = alpha && !alpha->Full && alpha->Width == w && alpha->Height == h;
  const int channels = withAlpha ? 4 : 3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * channels);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* dst = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * channels;
    for (int x = 0; x < w; ++x, dst += channels) {
      TRGB c = CanvasPixel(image, x, y);
      // Bytes go in B, G, R order to match the BGR and BGRA encoders.
      dst[0] = c.b;
      dst[1] = c.g;
      dst[2] = c.r;
      if (withAlpha) dst[3] = alpha->Row(y)[x];
    }
  }
  // Out-of-range values are pulled in: for example 0 becomes 1, and 150 becomes 100, which selects
  // lossless.
  const int quality = std::clamp(params.WebpQuality, 1, 100);
  const int stride = w * channels;
  std::uint8_t* encoded = nullptr;
  std::size_t size = 0;
  if (quality >= 100)
    size = withAlpha ? WebPEncodeLosslessBGRA(pixels.data(), w, h, stride, &encoded)
                     : WebPEncodeLosslessBGR(pixels.data(), w, h, stride, &encoded);
  else
    size = withAlpha ? WebPEncodeBGRA(pixels.data(), w, h, stride, static_cast<float>(quality), &encoded)
                     : WebPEncodeBGR(pixels.data(), w, h, stride, static_cast<float>(quality), &encoded);
  // The encoders report failure as a size of 0.
  if (size == 0 || !encoded) return {TReadError::CodecFailed, "the WebP encoder failed"};
  try {
    WriteWithChunks(WebPData{encoded, size}, params, sink);
  } catch (...) {
    // The encoded buffer is freed even when the sink throws.
    WebPFree(encoded);
    throw;
  }
  WebPFree(encoded);
  return {};
}

}  // namespace pictaro
