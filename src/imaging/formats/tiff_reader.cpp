/*
 * Reads one image of a TIFF file: it opens the file, picks the requested directory, records its
 * fields, ICC profile and metadata, and then decodes the pixels. Old-style JPEG with an
 * interchange stream and new-style JPEG chunks are decoded straight into a 24-bit image through a
 * row callback. Every other compression goes through TSampleDecoder. It pulls rows from one row
 * decoder per plane, undoes the predictor, interleaves the planes and hands each piece of a row to
 * TPixelConverter. On that path the size, compression, predictor and layout checks all run before
 * the image is allocated.
 */
#include "imaging/formats/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/color_profile.h"
#include "imaging/formats/tiff_ifd.h"
#include "imaging/formats/tiff_jpeg.h"
#include "imaging/formats/tiff_layout.h"
#include "imaging/formats/tiff_metadata.h"
#include "imaging/formats/tiff_pixels.h"
#include "imaging/formats/tiff_predictor.h"
#include "imaging/formats/tiff_row_decoder.h"
#include "imaging/formats/tiff_tags.h"

namespace pictaro::tiff {
namespace {

// A strip or tile whose decoded rows would need more memory than this is
// refused.
constexpr std::uint64_t kMaxChunkBytes = std::uint64_t(1) << 30;

// Names a chunk in error messages, e.g. "tile 12" or "strip 0".
std::string ChunkName(const TTiffTags& tags, std::size_t index) {
  return std::string(tags.Tiled ? "tile " : "strip ") + std::to_string(index);
}

// Decodes the strips or tiles of an image stored as samples (every
// compression except JPEG) into the target image.
class TSampleDecoder {
 public:
  // Holds references only, so the file, tags, layout, converter and target must outlive Run.
  TSampleDecoder(const TTiffFile& file, const TTiffTags& tags, const TChunkLayout& layout, TPixelConverter& pixels,
                 TDecodeTarget& out)
      : file_(file), tags_(tags), layout_(layout), pixels_(pixels), out_(out) {}

  TCodecStatus Run() {
    // With separate planes, each plane row holds one sample per pixel.
    const std::uint64_t samplesPerRow = layout_.Planes > 1 ? 1 : tags_.SamplesPerPixel;
    // Bytes per decoded row, rounded up to whole bytes: 10 pixels of one 4-bit sample need (40 +
    // 7) / 8 = 5.
    rowBytes_ = std::size_t((std::uint64_t(layout_.ChunkWidth) * samplesPerRow * tags_.BitsPerSample + 7) / 8);
    // The limit counts every plane of the chunk and is computed in 64 bits.
    if (std::uint64_t(rowBytes_) * layout_.ChunkRows * layout_.Planes > kMaxChunkBytes)
      return {TReadError::TooLarge, "the TIFF " + std::string(tags_.Tiled ? "tiles" : "strips") + " are too large"};
    // Predictor 2 is undone only after LZW or Deflate; with any other compression the field is
    // ignored here.
    predictor_ = tags_.Predictor == 2 && (tags_.Compression == tcLzw || tags_.Compression == tcAdobeDeflate ||
                                          tags_.Compression == tcDeflate);
    // The common case of 8-bit RGB with the predictor goes in one pass.
    fusedRgb_ = predictor_ && layout_.Planes == 1 && pixels_.PlainRgb8();
    // Null when no alpha mask was allocated, so the converter then writes no alpha.
    alpha_ = out_.Alpha.Empty() ? nullptr : &out_.Alpha;
    // Chunks are decoded one row of chunks at a time, left to right; the first failing chunk ends
    // Run.
    for (std::uint32_t j = 0; j < layout_.Down; ++j)
      for (std::uint32_t i = 0; i < layout_.Across; ++i) {
        TCodecStatus error = Chunk(i, j);
        if (error.Failed()) return error;
      }
    return {};
  }

 private:
  TCodecStatus Chunk(std::uint32_t i, std::uint32_t j) {
    const std::uint32_t x0 = i * layout_.ChunkWidth;
    const std::uint32_t y0 = j * layout_.ChunkRows;
    // Edge chunks are clipped to the image: a width of 100 with 64-wide tiles leaves 36 pixels in
    // the second column.
    const std::uint32_t pixels = std::min(layout_.ChunkWidth, tags_.Width - x0);
    const std::uint32_t rows = std::min(layout_.ChunkRows, tags_.Height - y0);
    const unsigned planes = layout_.Planes;
    buffers_.resize(planes);
    // A new row decoder is made per plane for each chunk, and each one decodes into that plane's
    // reused buffer.
    std::vector<std::unique_ptr<TRowDecoder>> decoders(planes);
    for (unsigned p = 0; p < planes; ++p) {
      std::size_t index = layout_.Index(i, j, p);
      std::span<const std::uint8_t> bytes;
      TCodecStatus error = ChunkBytes(file_, layout_, index, bytes);
      if (error.Failed()) return error;
      decoders[p] = MakeRowDecoder(tags_, bytes, TChunkShape{rowBytes_, layout_.ChunkWidth, rows, &buffers_[p]});
    }
    std::vector<const std::uint8_t*> planeRows(planes);
    // For each row, one row is pulled from every plane before converting.
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (unsigned p = 0; p < planes; ++p) {
        planeRows[p] = decoders[p]->NextRow();
        // A null row means the decoder failed; its code is kept, and the message gets the chunk
        // name and the image row.
        if (!planeRows[p]) {
          const TCodecStatus& error = decoders[p]->Error();
          return {error.Code, ChunkName(tags_, layout_.Index(i, j, p)) + " of the TIFF file: " + error.Detail +
                                  " at image row " + std::to_string(y0 + r)};
        }
      }
      // The fused path undoes the predictor and swaps to blue-green-red straight into the image,
      // skipping SampleRow and the converter.
      if (fusedRgb_) {
        UndoHorizontalPredictorRgbToBgr(planeRows[0], out_.Image.Row(int(y0 + r)) + 3 * std::size_t(x0), pixels);
        continue;
      }
      // The sample row spans the full chunk width, but only the first `pixels` columns are
      // converted.
      pixels_.Convert(SampleRow(planeRows), int(x0), int(pixels), int(y0 + r), out_.Image, alpha_);
    }
    return {};
  }

  // The chunky sample row for the converter, with the predictor undone and
  // separate planes interleaved.
  const std::uint8_t* SampleRow(const std::vector<const std::uint8_t*>& planeRows) {
    const unsigned planes = layout_.Planes;
    const unsigned bits = tags_.BitsPerSample;
    if (planes == 1) {
      // Without the predictor, the decoder's row is used as it stands.
      if (!predictor_) return planeRows[0];
      // The predictor is undone in scratch_, not in the decoder's row.
      scratch_.assign(planeRows[0], planeRows[0] + rowBytes_);
      UndoHorizontalPredictor(scratch_.data(), layout_.ChunkWidth, tags_.SamplesPerPixel, bits, file_.BigEndian());
      return scratch_.data();
    }
    // DecodeImage only lets separate planes through with whole-byte samples, so this division is
    // exact.
    const std::size_t bytesPerSample = bits / 8;
    const std::size_t width = layout_.ChunkWidth;
    scratch_.resize(width * planes * bytesPerSample);
    for (unsigned p = 0; p < planes; ++p) {
      const std::uint8_t* src = planeRows[p];
      if (predictor_) {
        plane_.assign(src, src + rowBytes_);
        UndoHorizontalPredictor(plane_.data(), width, 1, bits, file_.BigEndian());
        src = plane_.data();
      }
      // The samples of plane p land at offset p within each pixel: with three 8-bit planes, sample
      // x of plane 1 goes to byte 3x + 1.
      std::uint8_t* dst = scratch_.data() + p * bytesPerSample;
      const std::size_t step = planes * bytesPerSample;
      if (bytesPerSample == 1) {
        for (std::size_t x = 0; x < width; ++x) dst[x * step] = src[x];
      } else {
        for (std::size_t x = 0; x < width; ++x) std::memcpy(dst + x * step, src + x * bytesPerSample, bytesPerSample);
      }
    }
    return scratch_.data();
  }

  const TTiffFile& file_;
  const TTiffTags& tags_;
  const TChunkLayout& layout_;
  TPixelConverter& pixels_;
  TDecodeTarget& out_;
  TAlphaMask* alpha_ = nullptr;
  std::size_t rowBytes_ = 0;
  bool predictor_ = false;
  bool fusedRgb_ = false;
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> plane_;
  std::vector<std::vector<std::uint8_t>> buffers_;  // one decode buffer per plane, reused by every chunk
};

// Where decoded JPEG rows go.
struct TJpegPlacement {
  TWorkBitmap* Image = nullptr;
  std::uint32_t X0 = 0;
  std::uint32_t Y0 = 0;
  std::uint32_t Pixels = 0;  // columns of the image the chunk covers
};

// Row callback for the JPEG decoder. `row` is relative to the chunk, and columns past Pixels (the
// padding of edge chunks) are dropped.
void PlaceJpegRow(void* context, std::uint32_t row, const std::uint8_t* in, std::uint32_t width, int components) {
  const auto& place = *static_cast<TJpegPlacement*>(context);
  std::uint32_t n = std::min(width, place.Pixels);
  std::uint8_t* out = place.Image->Row(int(place.Y0 + row)) + 3 * std::size_t(place.X0);
  for (std::uint32_t x = 0; x < n; ++x, out += 3) {
    if (components == 1) {
      // One component is gray.
      out[0] = out[1] = out[2] = in[x];
    } else if (components == 3) {
      // Three components are RGB and are stored reversed.
      out[0] = in[3 * x + 2];
      out[1] = in[3 * x + 1];
      out[2] = in[3 * x];
    } else {
      // Any other component count is read as CMYK with the same formula as Ink: red is (255 - C) *
      // (255 - K) / 255, so C 0 and K 0 give 255.
      const std::uint8_t* p = in + 4 * std::size_t(x);
      unsigned k = 255 - p[3];
      out[0] = std::uint8_t(((255 - p[2]) * k + 127) / 255);
      out[1] = std::uint8_t(((255 - p[1]) * k + 127) / 255);
      out[2] = std::uint8_t(((255 - p[0]) * k + 127) / 255);
    }
  }
}

TCodecStatus DecodeJpegChunks(const TTiffFile& file, const TTiffTags& tags, const TChunkLayout& layout,
                              TDecodeTarget& out) {
  // JPEG chunks stored in separate planes are refused.
  if (layout.Planes > 1) return {TReadError::Unsupported, "TIFF JPEG data in separate planes is not supported"};
  TTiffJpegDecoder jpeg;
  // One decoder is started from the tags and reused for every chunk.
  TCodecStatus error = jpeg.Start(tags);
  if (error.Failed()) return error;
  for (std::uint32_t j = 0; j < layout.Down; ++j)
    for (std::uint32_t i = 0; i < layout.Across; ++i) {
      TJpegPlacement place{&out.Image, i * layout.ChunkWidth, j * layout.ChunkRows, 0};
      place.Pixels = std::min(layout.ChunkWidth, tags.Width - place.X0);
      std::uint32_t rows = std::min(layout.ChunkRows, tags.Height - place.Y0);
      std::span<const std::uint8_t> bytes;
      std::size_t index = layout.Index(i, j, 0);
      error = ChunkBytes(file, layout, index, bytes);
      // Each chunk is decoded at the full chunk size, and only `rows` rows are placed; a failed
      // byte lookup skips the decode.
      if (!error.Failed()) error = jpeg.Decode(bytes, layout.ChunkWidth, layout.ChunkRows, rows, PlaceJpegRow, &place);
      // The error keeps its code and gets the chunk name.
      if (error.Failed()) return {error.Code, ChunkName(tags, index) + ": " + error.Detail};
    }
  return {};
}

// Old-style JPEG (compression 6) with an interchange stream: the stream is
// one JPEG picture of the whole image.
TCodecStatus DecodeOldJpeg(const TTiffFile& file, const TTiffTags& tags, TDecodeTarget& out) {
  // JpegProc values of 2 and more are refused as lossless.
  if (tags.JpegProc >= 2)
    return {TReadError::Unsupported, "old-style JPEG TIFF files with lossless coding are not supported"};
  if (tags.JpegIfOffset == 0)
    return {TReadError::Unsupported, "old-style JPEG TIFF files without an interchange stream are not supported"};
  // An offset at or past the end of the file is reported as Truncated.
  if (tags.JpegIfOffset >= file.Size())
    return {TReadError::Truncated, "the old-style JPEG stream lies outside the TIFF file"};
  std::uint64_t available = file.Size() - tags.JpegIfOffset;
  // A byte count of 0 means the stream runs to the end of the file; larger counts are cut at the
  // end of the file.
  std::uint64_t count = tags.JpegIfByteCount == 0 ? available : std::min<std::uint64_t>(tags.JpegIfByteCount, available);
  TTiffJpegDecoder jpeg;
  // The decoder is started from a copy of the tags with JpegTables cleared, so it gets no separate
  // tables.
  TTiffTags plain = tags;
  plain.JpegTables = {};
  TCodecStatus error = jpeg.Start(plain);
  if (error.Failed()) return error;
  // Setting Pixels to Width drops any padded columns on the right.
  TJpegPlacement place{&out.Image, 0, 0, tags.Width};
  // The stream may be padded to whole blocks beyond the image size.
  return jpeg.Decode(file.Bytes().subspan(tags.JpegIfOffset, std::size_t(count)), tags.Width + 16,
                     tags.Height + 16, tags.Height, PlaceJpegRow, &place);
}

// Marks the mask Full when every value is 255.
void FinishAlpha(TAlphaMask& alpha) {
  if (alpha.Empty()) return;
  alpha.Full = std::all_of(alpha.Data.begin(), alpha.Data.end(), [](std::uint8_t v) { return v == 255; });
}

TCodecStatus DecodeImage(const TTiffFile& file, const TDirectory& dir, const TTiffTags& tags, const TLimits& limits,
                         TDecodeTarget& out) {
  // The size is checked even for header-only reads, which stop here with the result of that check.
  TCodecStatus error = CheckImageSize(tags.Width, tags.Height, limits);
  if (error.Failed() || out.HeaderOnly) return error;
  // Old-style JPEG with an interchange stream skips the chunk layout and the converter.
  if (tags.Compression == tcOldJpeg && tags.JpegIfOffset != 0) {
    out.Image.Allocate(int(tags.Width), int(tags.Height), pf24Bit);
    return DecodeOldJpeg(file, tags, out);
  }
  TChunkLayout layout;
  // New-style JPEG also bypasses the converter, so it never gets an alpha plane.
  if (tags.Compression == tcJpeg) {
    error = BuildChunkLayout(tags, dir, layout);
    if (error.Failed()) return error;
    out.Image.Allocate(int(tags.Width), int(tags.Height), pf24Bit);
    return DecodeJpegChunks(file, tags, layout, out);
  }
  if (tags.Compression == tcOldJpeg)
    return {TReadError::Unsupported, "old-style JPEG TIFF files without an interchange stream are not supported"};
  if (!CanDecompress(tags.Compression))
    return {TReadError::Unsupported, "unsupported TIFF compression " + std::to_string(tags.Compression)};
  // Only no predictor (1) and horizontal differencing (2) are accepted.
  if (tags.Predictor != 1 && tags.Predictor != 2)
    return {TReadError::Unsupported, "unsupported TIFF predictor " + std::to_string(tags.Predictor)};
  // Uncompressed data skips this check, and TSampleDecoder only undoes the predictor after LZW or
  // Deflate.
  if (tags.Predictor == 2 && tags.Compression != tcNone && tags.BitsPerSample != 8 && tags.BitsPerSample != 16)
    return {TReadError::Unsupported,
            "the TIFF predictor is not supported with " + std::to_string(tags.BitsPerSample) + "-bit samples"};
  TPixelConverter pixels;
  error = pixels.Setup(tags, file.BigEndian());
  if (error.Failed()) return error;
  // Comes after Setup because the profile is kept only for the CMYK kinds that Setup picks.
  pixels.SetCmykProfile(dir.Bytes(tagIccProfile));
  // Separate planes need whole-byte samples, which SampleRow interleaves byte by byte.
  if (tags.PlanarConfig == 2 && tags.SamplesPerPixel > 1 && tags.BitsPerSample % 8 != 0)
    return {TReadError::Unsupported,
            "TIFF separate planes of " + std::to_string(tags.BitsPerSample) + "-bit samples are not supported"};
  error = BuildChunkLayout(tags, dir, layout);
  if (error.Failed()) return error;
  // The image is pf1Bit for bilevel rows and 24-bit otherwise; the alpha mask is allocated only
  // when the converter makes alpha.
  out.Image.Allocate(int(tags.Width), int(tags.Height), pixels.Format());
  if (pixels.HasAlpha()) out.Alpha.Allocate(int(tags.Width), int(tags.Height));
  error = TSampleDecoder(file, tags, layout, pixels, out).Run();
  // Runs even after a failed decode, over whatever alpha was written.
  FinishAlpha(out.Alpha);
  return error;
}

// The ICC profile of the image read (tag 34675), when it has a plausible size.
void TakeIcc(const TDirectory& dir, TFormatParams& params) {
  // Sizes outside kMinIccSize..kMaxIccSize are dropped and leave Icc as it was.
  std::span<const std::uint8_t> icc = dir.Bytes(tagIccProfile);
  if (icc.size() >= kMinIccSize && icc.size() <= kMaxIccSize) params.Metadata.Icc.assign(icc.begin(), icc.end());
}

}  // namespace

TCodecStatus ReadTiffImage(std::span<const std::uint8_t> bytes, TFormatParams& params, const TLimits& limits,
                           TDecodeTarget& out) {
  TTiffFile file;
  TCodecStatus error = file.Open(bytes);
  if (error.Failed()) {
    // The count is 0 when the file cannot be opened at all.
    params.TiffImageCount = 0;
    return error;
  }
  std::vector<std::uint64_t> chain = file.DirectoryChain();
  // The count is recorded before the index check, so callers learn it even when the index is out
  // of range.
  params.TiffImageCount = int(chain.size());
  if (chain.empty()) return {TReadError::Corrupt, "the TIFF file has no readable image directory"};
  if (params.TiffImageIndex < 0 || std::size_t(params.TiffImageIndex) >= chain.size())
    return {TReadError::NoImage, "the TIFF file has no image " + std::to_string(params.TiffImageIndex) + " (it holds " +
                                     std::to_string(chain.size()) + (chain.size() == 1 ? " image)" : " images)")};
  TDirectory dir = file.ReadDirectory(chain[std::size_t(params.TiffImageIndex)]);
  TTiffTags tags;
  error = ReadTiffTags(dir, tags);
  if (error.Failed()) return error;
  // Fields, ICC profile and metadata are stored before decoding, so they remain set after a failed
  // or header-only decode.
  RecordTiffFields(tags, params);
  TakeIcc(dir, params);
  ReadTiffMetadata(file, dir, params.Metadata);
  return DecodeImage(file, dir, tags, limits, out);
}

}  // namespace pictaro::tiff
