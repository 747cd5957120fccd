/*
 * Writes an image as a single-strip little-endian TIFF into a TByteSink. WriteTiffImage plans the
 * output from the record and converts the pixels on a copy when the plan needs the other depth.
 * For indexed output it builds a quantizer and then settles palette versus gray ramp. It then
 * writes the header, streams the strip through TRowMaker and a strip encoder (or the JPEG
 * encoder), and adds the remaining directory entries. The header's directory offset is patched
 * last, once the directory's position is known. All offsets are stored relative to where the file
 * began in the sink.
 */
#include "imaging/formats/tiff_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "imaging/color_profile.h"
#include "imaging/color_reduce.h"
#include "imaging/formats/tiff_dir_writer.h"
#include "imaging/formats/tiff_jpeg_encode.h"
#include "imaging/formats/tiff_metadata.h"
#include "imaging/formats/tiff_predictor.h"
#include "imaging/formats/tiff_strip_encoder.h"
#include "imaging/formats/tiff_tags.h"
#include "imaging/formats/tiff_write_plan.h"
#include "imaging/quantizer.h"

namespace pictaro::tiff {
namespace {

// Produces the rows of the strip in the plan's layout.
class TRowMaker {
 public:
  // Sizes row_ once per layout. For width 10: bilevel 2 bytes, 4-bit indexed 5, gray 10, CMYK 40,
  // RGB 30. The JPEG layout never builds a TRowMaker.
  TRowMaker(const TWorkBitmap& source, const TWritePlan& plan, const TQuantizer* quantizer)
      : source_(source), plan_(plan), quantizer_(quantizer) {
    const std::size_t width = std::size_t(source.Width());
    switch (plan.Layout) {
      case TOutputLayout::Bilevel: row_.resize((width + 7) / 8); break;
      case TOutputLayout::Indexed: row_.resize((width * plan.Bits + 7) / 8); break;
      case TOutputLayout::Gray: row_.resize(width); break;
      case TOutputLayout::Cmyk: row_.resize(width * 4); break;
      default: row_.resize(width * 3); break;
    }
  }

  // The returned span aliases row_, so it is only valid until the next call.
  std::span<const std::uint8_t> Row(int y) {
    const std::uint8_t* in = source_.Row(y);
    const int width = source_.Width();
    switch (plan_.Layout) {
      case TOutputLayout::Bilevel: Bilevel(in, width); break;
      case TOutputLayout::Indexed: Indexed(in, width); break;
      case TOutputLayout::Gray:
        // Source bytes are in blue, green, red order, and the weights 21/71/8 on red/green/blue
        // sum to 100. White gives 25500/100 = 255; pure red gives 5355/100 = 53.
        for (int x = 0; x < width; ++x, in += 3) row_[std::size_t(x)] = std::uint8_t((21 * in[2] + 71 * in[1] + 8 * in[0]) / 100);
        break;
      case TOutputLayout::Cmyk: Cmyk(in, width); break;
      default:
        for (std::size_t x = 0; x < std::size_t(width); ++x, in += 3) {
          // Reorders the source's blue-green-red bytes into the red-green-blue order TIFF stores.
          row_[3 * x] = in[2];
          row_[3 * x + 1] = in[1];
          row_[3 * x + 2] = in[0];
        }
        // The predictor runs on the freshly filled row, so the differences never build up across
        // rows.
        if (plan_.Predictor) ApplyHorizontalPredictor8(row_.data(), std::size_t(width), 3);
        break;
    }
    return row_;
  }

 private:
  void Bilevel(const std::uint8_t* in, int width) {
    const std::size_t bytes = row_.size();
    // Copies the packed 1-bit source bytes as they are, or inverted when the plan stores 0 as
    // white. The next line then masks the padding, for example keeping only the top two bits
    // (0xC0) of the last byte when the width is 10.
    for (std::size_t i = 0; i < bytes; ++i) row_[i] = plan_.InvertBits ? std::uint8_t(~in[i]) : in[i];
    // Bits after the last pixel are written as 0.
    if (width % 8) row_[bytes - 1] &= std::uint8_t(0xFF << (8 - width % 8));
  }

  void Indexed(const std::uint8_t* in, int width) {
    // Cleared first because indices narrower than 8 bits are ORed into place.
    std::fill(row_.begin(), row_.end(), 0);
    const unsigned bits = plan_.Bits;
    for (int x = 0; x < width; ++x, in += 3) {
      auto index = unsigned(quantizer_->Map(TRGB{in[0], in[1], in[2]}));
      if (bits == 8) {
        row_[std::size_t(x)] = std::uint8_t(index);
        continue;
      }
      // Example with 3 bits at x = 2: bit = 6, so value = index << 7. The high byte puts the
      // index's top two bits into row_[0], and the straddle test sends its last bit to the top of
      // row_[1].
      std::size_t bit = std::size_t(x) * bits;
      unsigned value = (index & ((1u << bits) - 1)) << (16 - bits - (bit & 7));
      row_[bit >> 3] |= std::uint8_t(value >> 8);
      if ((bit & 7) + bits > 8) row_[(bit >> 3) + 1] |= std::uint8_t(value);
    }
  }

  // The inks of the standard CMYK space, which the reader also takes for a
  // CMYK file without a profile; TIFF stores them plain (255 = full ink),
  // the converter gives them inverted.
  void Cmyk(const std::uint8_t* in, int width) {
    // The converter is built on the first CMYK row and reused for every row after it.
    if (!toCmyk_) toCmyk_.emplace();
    toCmyk_->Row(in, row_.data(), std::size_t(width));
    for (std::uint8_t& v : row_) v = std::uint8_t(255 - v);
  }

  const TWorkBitmap& source_;
  const TWritePlan& plan_;
  const TQuantizer* quantizer_;
  std::vector<std::uint8_t> row_;
  std::optional<TBgrToCmyk> toCmyk_;  // CMYK layout only
};

// Bit depths per sample for the BitsPerSample tag; the JPEG layout falls into the default 8, 8, 8.
std::vector<std::uint16_t> BitsPerSampleValues(const TWritePlan& plan) {
  switch (plan.Layout) {
    case TOutputLayout::Bilevel: return {1};
    case TOutputLayout::Indexed: return {std::uint16_t(plan.Bits)};
    case TOutputLayout::Gray: return {8};
    case TOutputLayout::Cmyk: return {8, 8, 8, 8};
    default: return {8, 8, 8};
  }
}

std::uint16_t SamplesPerPixel(const TWritePlan& plan) {
  switch (plan.Layout) {
    case TOutputLayout::Bilevel: case TOutputLayout::Indexed: case TOutputLayout::Gray: return 1;
    case TOutputLayout::Cmyk: return 4;
    default: return 3;
  }
}

// 3 x 2^bits values: all reds, all greens, all blues, each colour x 256.
std::vector<std::uint16_t> ColorMapValues(std::span<const TRGB> palette, unsigned bits) {
  // n = 2^bits entries per channel. Palette entries beyond n are ignored, and missing ones stay 0.
  // For example a red of 255 is stored as 65280.
  const std::size_t n = std::size_t(1) << bits;
  std::vector<std::uint16_t> map(3 * n, 0);
  for (std::size_t i = 0; i < n && i < palette.size(); ++i) {
    map[i] = std::uint16_t(palette[i].r * 256);
    map[n + i] = std::uint16_t(palette[i].g * 256);
    map[2 * n + i] = std::uint16_t(palette[i].b * 256);
  }
  return map;
}

// A position in inches as a rational with denominator 10000.
void Position(TDirectoryWriter& dir, std::uint16_t tag, int value) {
  // Computed in 64 bits, with negatives written as 0; for example 3 becomes 30000/10000.
  std::int64_t numerator = std::int64_t(std::max(value, 0)) * 10000;
  // Above 429496 the scaled value no longer fits 32 bits, so the plain value over 1 is written
  // instead.
  if (numerator <= std::numeric_limits<std::uint32_t>::max()) {
    dir.Rational(tag, std::uint32_t(numerator), 10000);
  } else {
    dir.Rational(tag, std::uint32_t(value), 1);
  }
}

// A non-positive resolution falls back to kScreenDpi.
std::uint32_t Dpi(int dpi) { return std::uint32_t(dpi > 0 ? dpi : kScreenDpi); }

TCodecStatus WriteStrip(const TWorkBitmap& source, const TWritePlan& plan, const TQuantizer* quantizer,
                        const TFormatParams& params, TByteSink& sink) {
  // JPEG output is one encoded stream in place of rows; a non-empty error string fails the write
  // before anything is added to the sink.
  if (plan.Layout == TOutputLayout::Jpeg) {
    std::vector<std::uint8_t> jpeg;
    std::string error = EncodeJpegStrip(source, params.TiffJpegQuality, jpeg);
    if (!error.empty()) return {TReadError::CodecFailed, error};
    sink.Write(jpeg.data(), jpeg.size());
    return {};
  }
  TRowMaker rows(source, plan, quantizer);
  // The encoder writes straight into the sink, so the strip's bytes follow the header with nothing
  // between.
  auto encoder = MakeStripEncoder(plan.Compression, plan.T4Options, source.Width(), sink);
  // Rows go top to bottom, and each span is consumed before the next Row call overwrites it.
  for (int y = 0; y < source.Height(); ++y) encoder->Row(rows.Row(y));
  encoder->Finish();
  return {};
}

// The picture's ICC profile goes into tag 34675 when it describes the
// samples written: gray for gray and bilevel, RGB for RGB, YCbCr and palette.
bool IccFitsPlan(const std::vector<std::uint8_t>& icc, const TWritePlan& plan) {
  // Profiles in any other colour space, such as CMYK, are never written. The two-colour palette
  // case counts as palette and so takes an RGB profile.
  if (icc.empty()) return false;
  switch (IccColorSpace(icc)) {
    case TIccSpace::Gray: return plan.Photometric == tpBlackIsZero || plan.Photometric == tpWhiteIsZero;
    case TIccSpace::Rgb: return plan.Photometric == tpRgb || plan.Photometric == tpYCbCr || plan.Photometric == tpPalette;
    default: return false;
  }
}

}  // namespace

TCodecStatus WriteTiffImage(const TWorkBitmap& image, const TAlphaMask*, TFormatParams& params, TByteSink& sink) {
  // Fails before any byte reaches the sink.
  if (image.Empty()) return {TReadError::NoImage, "no image to save"};
  // Planning may rewrite the record's photometric, compression, depth and sample count; later
  // steps read those rewritten values.
  TWritePlan plan = PlanTiffWrite(params);

  // The pixels in the depth the plan needs, converted on a copy.
  const TWorkBitmap* source = &image;
  TWorkBitmap converted;
  std::vector<TRGB> twoColours;  // the colour map of a two-colour palette image
  // A bilevel plan needs 1-bit pixels, so other sources are first reduced to two colours.
  if (plan.Layout == TOutputLayout::Bilevel && image.PixelFormat() != pf1Bit) {
    TTwoColorImage two = ReduceToTwoColors(image);
    converted = std::move(two.Image);
    source = &converted;
    // Two colours other than black and white keep them as a 1-bit palette
    // image; fax compressions stay black and white.
    const bool blackWhite = two.Palette[0] == MakeRGB(0, 0, 0) && two.Palette[1] == MakeRGB(255, 255, 255);
    const bool fax = plan.Compression >= tcCcittRle && plan.Compression <= tcCcittFax4;
    // Only an exact two-colour reduction, with colours other than black and white and a non-fax
    // compression, becomes a 1-bit palette image. Its indices are stored uninverted, and its
    // colour map comes from twoColours.
    if (two.Exact && !blackWhite && !fax) {
      twoColours.assign(two.Palette.begin(), two.Palette.end());
      plan.Photometric = tpPalette;
      plan.InvertBits = false;
      params.TiffPhotometric = 3;  // palette
    }
  } else if (plan.Layout != TOutputLayout::Bilevel && image.PixelFormat() == pf1Bit) {
    converted = image;
    ConvertTo24Bit(converted);
    source = &converted;
  }
  std::unique_ptr<TQuantizer> quantizer;
  if (plan.Layout == TOutputLayout::Indexed) {
    // The palette holds 2^Bits colours; for example 4 bits gives 16.
    quantizer = std::make_unique<TQuantizer>(*source, 1 << plan.Bits);
    // Must run before the photometric entry is written, since it can switch the plan to
    // black-is-zero gray.
    FinishIndexedPlan(plan, params, quantizer->Method() == TQuantizer::qmGrayRamp);
  }

  // Every stored offset is measured from here, so the file can begin partway through the sink.
  const std::uint64_t start = sink.Position();
  sink.Write("II", 2);
  sink.Le16(42);
  // This zero is patched once Finish reports where the directory lies.
  sink.Le32(0);  // directory offset, filled in at the end
  TDirectoryWriter dir(sink);
  dir.Long(tagImageWidth, std::uint32_t(source->Width()));
  dir.Long(tagImageLength, std::uint32_t(source->Height()));
  dir.Shorts(tagBitsPerSample, BitsPerSampleValues(plan));
  dir.Short(tagCompression, std::uint16_t(plan.Compression));
  dir.Short(tagPhotometric, plan.Photometric);
  if (!params.TiffDocumentName.empty()) dir.Ascii(tagDocumentName, params.TiffDocumentName);
  if (!params.TiffImageDescription.empty()) dir.Ascii(tagImageDescription, params.TiffImageDescription);
  // The strip starts where the sink now stands, and its offset is stored relative to start.
  const std::uint64_t stripOffset = sink.Position();
  dir.Long(tagStripOffsets, std::uint32_t(stripOffset - start));
  TCodecStatus error = WriteStrip(*source, plan, quantizer.get(), params, sink);
  if (error.Failed()) return error;
  const std::uint64_t stripBytes = sink.Position() - stripOffset;
  // Keeps 1 MiB of headroom below 2^32 for what follows the strip, since every offset and count is
  // 32-bit.
  if (sink.Position() - start > std::numeric_limits<std::uint32_t>::max() - (1u << 20))
    return {TReadError::TooLarge, "the image is too large for a TIFF file"};

  dir.Short(tagSamplesPerPixel, SamplesPerPixel(plan));
  // The whole image is one strip, so rows per strip equals the height.
  dir.Long(tagRowsPerStrip, std::uint32_t(source->Height()));
  dir.Long(tagStripByteCounts, std::uint32_t(stripBytes));
  if (plan.Predictor) dir.Short(tagPredictor, 2);
  dir.Rational(tagXResolution, Dpi(params.DpiX), 1);
  dir.Rational(tagYResolution, Dpi(params.DpiY), 1);
  if (!params.TiffPageName.empty()) dir.Ascii(tagPageName, params.TiffPageName);
  Position(dir, tagXPosition, params.TiffXPos);
  Position(dir, tagYPosition, params.TiffYPos);
  // T4Options is written only with Fax3, where it carries the one- or two-dimensional choice.
  if (plan.Compression == tcCcittFax3) dir.Long(tagT4Options, plan.T4Options);
  // The unit is always inches, matching the whole-number DPI rationals above.
  dir.Short(tagResolutionUnit, 2);
  // Written only when either value is non-zero, with each clamped to the 16-bit range.
  if (params.TiffPageNumber != 0 || params.TiffPageCount != 0)
    dir.Shorts(tagPageNumber, {std::uint16_t(std::clamp(params.TiffPageNumber, 0, 65535)),
                               std::uint16_t(std::clamp(params.TiffPageCount, 0, 65535))});
  // The colour map comes from the quantizer for indexed output and from the two colours for a
  // 1-bit palette; with Bits 1 it holds 6 values.
  if (plan.Photometric == tpPalette)
    dir.Shorts(tagColorMap, ColorMapValues(quantizer ? quantizer->Palette() : std::span<const TRGB>(twoColours), plan.Bits));
  WriteTiffMetadata(params.Metadata, dir, sink);
  if (IccFitsPlan(params.Metadata.Icc, plan))
    dir.Raw(tagIccProfile, ftUndefined, std::uint32_t(params.Metadata.Icc.size()), params.Metadata.Icc);
  // Finish gives the directory's position in the sink; subtracting start makes it relative like
  // the other offsets.
  std::uint32_t directory = dir.Finish() - std::uint32_t(start);
  // Little-endian, matching the "II" header; for example 0x00012345 becomes 45 23 01 00.
  std::uint8_t offset[4] = {std::uint8_t(directory), std::uint8_t(directory >> 8), std::uint8_t(directory >> 16),
                            std::uint8_t(directory >> 24)};
  // The offset field sits 4 bytes in, after "II" and 42.
  sink.WriteAt(start + 4, offset, 4);
  return {};
}

}  // namespace pictaro::tiff
