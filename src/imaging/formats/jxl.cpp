/*
 * Decodes a JPEG XL file into the 24-bit BGR working image and an optional alpha mask, collecting
 * the ICC profile, Exif and XMP along the way. ReadJxl runs the decoder's events in a loop. Basic
 * info sets the output size and channel count, and colour encoding yields a profile unless the
 * data is plain sRGB. The image-buffer request gets exactly width×height×channels bytes, and box
 * events fill the Exif or XMP block through TBox and FinishBox. After the full image arrives,
 * samples are converted row by row, an all-opaque alpha is dropped, and the Exif orientation is
 * reset.
 */
#include "imaging/formats/jxl.h"

#include <jxl/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/exif.h"
#include "imaging/metadata.h"
#include "imaging/formats/jxl_library.h"

namespace pictaro {
namespace {

// Largest ICC profile taken from a file.
constexpr std::size_t kMaxProfileBytes = 4 << 20;
// Box contents are collected in steps of this size, up to the block limits.
constexpr std::size_t kBoxStep = 64 << 10;

// Lets unique_ptr destroy the decoder on every return path.
struct TDecoderFree {
  void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};

// True when the pixels handed out are plain sRGB (or grey with the sRGB
// curve), which the program takes for untagged pictures anyway.
bool IsSrgb(const JxlColorEncoding& c) {
  if (c.transfer_function != JXL_TRANSFER_FUNCTION_SRGB || c.white_point != JXL_WHITE_POINT_D65) return false;
  if (c.color_space == JXL_COLOR_SPACE_GRAY) return true;
  return c.color_space == JXL_COLOR_SPACE_RGB && c.primaries == JXL_PRIMARIES_SRGB;
}

// The box being collected: which block it fills, and the bytes so far.
struct TBox {
  // Target is null when no box is being collected; Bytes is the buffer lent to the decoder, capped
  // by Limit.
  std::vector<std::uint8_t>* Target = nullptr;
  std::vector<std::uint8_t> Bytes;
  std::size_t Limit = 0;
  bool TooLarge = false;
};

// Ends the box in hand: its bytes go to their block unless it grew too large.
void FinishBox(JxlDecoder* dec, TBox& box) {
  if (!box.Target) return;
  // The decoder reports how many bytes at the end of the lent buffer it left unwritten; with 65536
  // lent and 65000 unused, 536 bytes are kept.
  const std::size_t unused = JxlDecoderReleaseBoxBuffer(dec);
  if (!box.TooLarge && unused <= box.Bytes.size()) {
    box.Bytes.resize(box.Bytes.size() - unused);
    // Only the first box of each kind fills its block.
    if (box.Target->empty()) *box.Target = std::move(box.Bytes);
  }
  // Resetting clears Target, so a later release or NEED_MORE_OUTPUT sees no box in hand.
  box = TBox{};
}

}  // namespace

TCodecStatus ReadJxl(std::span<const std::uint8_t> file, TFormatParams& params, const TLimits& limits,
                     TDecodeTarget& out) {
  // The library's load error, if any, is passed on to the caller.
  if (!JxlLibrary().Error.empty())
    return {TReadError::CodecFailed, "JPEG XL support is not available: " + JxlLibrary().Error};
  const JxlSignature signature = JxlSignatureCheck(file.data(), file.size());
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER)
    return {TReadError::BadSignature, "not a JPEG XL file"};
  std::unique_ptr<JxlDecoder, TDecoderFree> holder(JxlDecoderCreate(nullptr));
  if (!holder) throw std::bad_alloc();
  JxlDecoder* dec = holder.get();
  if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX) !=
      JXL_DEC_SUCCESS)
    return {TReadError::Corrupt, "cannot decode the JPEG XL picture"};
  JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE);
  // Compressed boxes arrive decompressed, and GetBoxType below asks for the decompressed type to
  // match.
  JxlDecoderSetDecompressBoxes(dec, JXL_TRUE);
  if (JxlDecoderSetInput(dec, file.data(), file.size()) != JXL_DEC_SUCCESS)
    return {TReadError::Corrupt, "cannot decode the JPEG XL picture"};
  // The whole file is given at once, so a request for more input means truncation.
  JxlDecoderCloseInput(dec);

  JxlBasicInfo info{};
  // Starts as 8-bit RGB; basic info sets the real channel count.
  JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  TPictureMetadata metadata;
  TBox box;
  bool haveImage = false;
  while (!haveImage) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    switch (status) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) return {TReadError::Corrupt, "damaged JPEG XL data"};
        // Orientations 5-8 swap the edges of the picture handed out.
        const bool swap = info.orientation >= JXL_ORIENT_TRANSPOSE;
        width = swap ? info.ysize : info.xsize;
        height = swap ? info.xsize : info.ysize;
        if (TCodecStatus e = CheckImageSize(width, height, limits); e.Failed()) return e;
        const bool alpha = info.alpha_bits > 0;
        // Grey is kept as one channel and expanded to BGR in the conversion loop; alpha adds one
        // channel.
        format.num_channels = (info.num_color_channels == 1 ? 1u : 3u) + (alpha ? 1u : 0u);
        // A header-only read stops here with the size filled in and nothing decoded.
        if (out.HeaderOnly) {
          params.BitsPerSample = 8;
          params.SamplesPerPixel = alpha ? 4 : 3;
          params.Width = static_cast<int>(width);
          params.Height = static_cast<int>(height);
          return {};
        }
        break;
      }
      case JXL_DEC_COLOR_ENCODING: {
        JxlColorEncoding encoding{};
        // sRGB data stores no profile, since untagged pictures are already taken as sRGB.
        if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
                JXL_DEC_SUCCESS &&
            IsSrgb(encoding))
          break;
        std::size_t size = 0;
        // An oversized, empty or unreadable profile leaves Icc empty rather than failing the read.
        if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) == JXL_DEC_SUCCESS &&
            size > 0 && size <= kMaxProfileBytes) {
          metadata.Icc.resize(size);
          if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, metadata.Icc.data(), size) !=
              JXL_DEC_SUCCESS)
            metadata.Icc.clear();
        }
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS)
          return {TReadError::Corrupt, "damaged JPEG XL data"};
        // The conversion loop assumes tightly packed rows; 3000×4000 RGBA must be exactly
        // 48,000,000 bytes.
        if (size != std::size_t(width) * height * format.num_channels)
          return {TReadError::Corrupt, "damaged JPEG XL data"};
        pixels.resize(size);
        if (JxlDecoderSetImageOutBuffer(dec, &format, pixels.data(), pixels.size()) != JXL_DEC_SUCCESS)
          return {TReadError::Corrupt, "damaged JPEG XL data"};
        break;
      }
      case JXL_DEC_BOX: {
        // Every new box first ends the one in hand.
        FinishBox(dec, box);
        JxlBoxType type;
        if (JxlDecoderGetBoxType(dec, type, JXL_TRUE) != JXL_DEC_SUCCESS) break;
        if (std::memcmp(type, "Exif", 4) == 0) {
          box.Target = &metadata.Exif;
          box.Limit = kMaxExifBytes + 10;
        } else if (std::memcmp(type, "xml ", 4) == 0) {
          box.Target = &metadata.Xmp;
          box.Limit = kMaxXmpBytes;
        } else {
          break;
        }
        // Collection starts with one 64 KiB step.
        box.Bytes.resize(kBoxStep);
        JxlDecoderSetBoxBuffer(dec, box.Bytes.data(), box.Bytes.size());
        break;
      }
      case JXL_DEC_BOX_NEED_MORE_OUTPUT: {
        // The buffer handed over always ends at the end of `Bytes`.
        if (!box.Target) return {TReadError::Corrupt, "damaged JPEG XL data"};
        // The clamp keeps the filled count from going negative.
        const std::size_t unused = std::min(JxlDecoderReleaseBoxBuffer(dec), box.Bytes.size());
        const std::size_t filled = box.Bytes.size() - unused;
        // Once another step would pass Limit, the same buffer is lent again from its start,
        // overwriting earlier data; FinishBox then discards the box because TooLarge is set.
        if (box.TooLarge || box.Bytes.size() + kBoxStep > box.Limit) {
          // Too large to keep: the rest of the box is read into scratch space.
          box.TooLarge = true;
          JxlDecoderSetBoxBuffer(dec, box.Bytes.data(), box.Bytes.size());
          break;
        }
        // Resizing may move the storage, which is fine because the old buffer was released above;
        // only the unfilled tail is lent.
        box.Bytes.resize(box.Bytes.size() + kBoxStep);
        JxlDecoderSetBoxBuffer(dec, box.Bytes.data() + filled, box.Bytes.size() - filled);
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        // The loop ends here, so boxes after the image data are not collected.
        haveImage = true;
        break;
      case JXL_DEC_SUCCESS:
        // Success without an image buffer means the file had no frame to decode.
        if (pixels.empty()) return {TReadError::NoImage, "the JPEG XL file holds no picture"};
        haveImage = true;
        break;
      case JXL_DEC_NEED_MORE_INPUT: return {TReadError::Truncated, "truncated JPEG XL data"};
      case JXL_DEC_ERROR:
      default: return {TReadError::Corrupt, "damaged JPEG XL data"};
    }
  }
  // Hands over any box still being collected when the loop ends.
  FinishBox(dec, box);

  const bool alpha = info.alpha_bits > 0;
  const bool gray = info.num_color_channels == 1;
  out.Image.Allocate(static_cast<int>(width), static_cast<int>(height), pf24Bit);
  if (alpha) out.Alpha.Allocate(static_cast<int>(width), static_cast<int>(height));
  const std::size_t channels = format.num_channels;
  bool opaque = true;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are packed with a stride of width × channels bytes.
    const std::uint8_t* src = pixels.data() + std::size_t(y) * width * channels;
    std::uint8_t* dst = out.Image.Row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < width; ++x, src += channels, dst += 3) {
      if (gray) {
        dst[0] = dst[1] = dst[2] = src[0];
      } else {
        dst[0] = src[2];  // the working image is BGR
        dst[1] = src[1];
        dst[2] = src[0];
      }
      if (alpha) {
        // Alpha is the last interleaved channel.
        const std::uint8_t a = src[channels - 1];
        out.Alpha.Row(static_cast<int>(y))[x] = a;
        opaque = opaque && a == 255;
      }
    }
  }
  if (alpha) out.Alpha.Full = opaque;
  // When every alpha value is 255 the mask is dropped, and the picture is reported with three
  // samples.
  if (alpha && opaque) out.Alpha = TAlphaMask{};

  metadata.Exif = ExifFromIsoBmffItem(metadata.Exif);
  // The decoder hands out the picture already turned by its orientation.
  if (!metadata.Exif.empty() && !SetExifOrientation(metadata.Exif, 1)) metadata.Exif.clear();
  params.BitsPerSample = 8;
  params.SamplesPerPixel = out.Alpha.Empty() ? 3 : 4;
  params.Width = static_cast<int>(width);
  params.Height = static_cast<int>(height);
  params.Metadata = std::move(metadata);
  return {};
}

}  // namespace pictaro
