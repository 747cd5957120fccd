/*
 * Reads the TIFF directory fields the reader uses into a TTiffTags, applying defaults for absent
 * tags. It also maps those fields onto the parameter record a read reports. RecordTiffFields only
 * reads what ReadTiffTags produced: it clamps each number to the record's range and turns
 * compression and photometric codes into record codes. Resolutions and positions reach the record
 * as whole numbers after unit conversion.
 */
#include "imaging/formats/tiff_tags.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/formats/tiff_palette.h"

namespace pictaro::tiff {
namespace {

std::string BitsList(const std::vector<std::uint32_t>& bits) {
  std::string text;
  // Joins the depths for the error message; for example {8, 8, 16} gives "8, 8, 16".
  for (std::size_t i = 0; i < bits.size(); ++i) text += (i ? ", " : "") + std::to_string(bits[i]);
  return text;
}

double RationalOrZero(const TDirectory& dir, std::uint16_t tag) {
  double v = 0;
  // A missing rational, NaN, infinity or a negative value all become 0, which callers read as
  // absent.
  if (!dir.Rational(tag, 0, v) || !std::isfinite(v) || v < 0) return 0;
  return v;
}

// A resolution or position in the record's units: inches from centimetres
// for unit 3, the value itself otherwise; truncated and kept in int range.
int ToRecordUnits(double value, std::uint32_t unit) {
  // Example: 118.11 with unit 3 becomes 299.9994, which truncates to 299.
  double v = unit == 3 ? value * 2.54 : value;
  v = std::trunc(v);
  // Clamping in double before the cast keeps huge values from overflowing the conversion to int.
  return int(std::clamp(v, 0.0, double(std::numeric_limits<int>::max())));
}

int RecordDpi(double resolution, std::uint32_t unit) {
  int dpi = ToRecordUnits(resolution, unit);
  // Zero covers both an absent resolution and one below 1 after truncation; both fall back to
  // kScreenDpi before the 1–65535 clamp.
  if (dpi == 0) dpi = kScreenDpi;
  return std::clamp(dpi, 1, 65535);
}

}  // namespace

TCodecStatus ReadTiffTags(const TDirectory& dir, TTiffTags& t) {
  t.Width = dir.UInt(tagImageWidth, 0);
  t.Height = dir.UInt(tagImageLength, 0);
  t.SamplesPerPixel = dir.UInt(tagSamplesPerPixel, 1);
  // Zero samples is read as one, so the bit-depth read below always asks for at least one value.
  if (t.SamplesPerPixel == 0) t.SamplesPerPixel = 1;
  auto bits = dir.UInts(tagBitsPerSample, t.SamplesPerPixel);
  if (!bits.empty()) {
    // Every sample must share the first depth; for example 8, 8, 16 is rejected. An absent tag
    // keeps the default depth of 1.
    if (std::any_of(bits.begin(), bits.end(), [&](std::uint32_t b) { return b != bits[0]; }))
      return {TReadError::Unsupported, "the TIFF image has different bit depths per sample (" + BitsList(bits) + ")"};
    t.BitsPerSample = bits[0];
  }
  t.Compression = dir.UInt(tagCompression, tcNone);
  t.Photometric = dir.UInt(tagPhotometric, tpRgb);
  t.PlanarConfig = dir.UInt(tagPlanarConfig, 1);
  t.Orientation = dir.UInt(tagOrientation, 1);
  t.Predictor = dir.UInt(tagPredictor, 1);
  t.FillOrder = dir.UInt(tagFillOrder, 1);
  t.T4Options = dir.UInt(tagT4Options, 0);
  t.T6Options = dir.UInt(tagT6Options, 0);
  t.SampleFormat = dir.UInt(tagSampleFormat, 1);
  t.InkSet = dir.UInt(tagInkSet, 1);
  t.NumberOfInks = dir.UInt(tagNumberOfInks, 4);
  t.ExtraSample = dir.UInt(tagExtraSamples, 0);

  // Any one of the three tile tags makes the image tiled; the strip height is then not read and
  // RowsPerStrip stays 0.
  t.Tiled = dir.Has(tagTileWidth) || dir.Has(tagTileLength) || dir.Has(tagTileOffsets);
  if (t.Tiled) {
    t.TileWidth = dir.UInt(tagTileWidth, 0);
    t.TileLength = dir.UInt(tagTileLength, 0);
  } else {
    // Rows per strip 0 (or absent, or larger than the image) means one strip.
    t.RowsPerStrip = dir.UInt(tagRowsPerStrip, 0);
    // Example: a height of 100 with 300 rows per strip gives RowsPerStrip 100, a single strip.
    if (t.RowsPerStrip == 0 || t.RowsPerStrip > t.Height) t.RowsPerStrip = t.Height;
  }

  // The default unit is 2 (inches), so an absent unit leaves the resolution values unscaled.
  t.ResolutionUnit = dir.UInt(tagResolutionUnit, 2);
  t.XResolution = RationalOrZero(dir, tagXResolution);
  t.YResolution = RationalOrZero(dir, tagYResolution);
  t.XPosition = RationalOrZero(dir, tagXPosition);
  t.YPosition = RationalOrZero(dir, tagYPosition);

  t.DocumentName = dir.Text(tagDocumentName);
  t.ImageDescription = dir.Text(tagImageDescription);
  t.PageName = dir.Text(tagPageName);
  t.Software = dir.Text(tagSoftware);
  // Reads up to two values; a missing number or count stays 0.
  auto page = dir.UInts(tagPageNumber, 2);
  t.PageNumber = page.size() > 0 ? page[0] : 0;
  t.PageCount = page.size() > 1 ? page[1] : 0;

  t.JpegProc = dir.UInt(tagJpegProc, 1);
  t.JpegIfOffset = dir.UInt(tagJpegIfOffset, 0);
  t.JpegIfByteCount = dir.UInt(tagJpegIfByteCount, 0);
  t.JpegTables = dir.Bytes(tagJpegTables);

  // One sample of one bit declared RGB under a bilevel compression is a
  // writer's slip: it is bilevel data, white is zero.
  if (t.Photometric == tpRgb && t.SamplesPerPixel == 1 && t.BitsPerSample == 1 && t.Compression >= tcNone &&
      t.Compression <= tcCcittFax4)
    t.Photometric = tpWhiteIsZero;

  // A map whose length is not a multiple of 3 is dropped entirely. For example 768 values give 256
  // entries, but 767 values give an empty map.
  auto map = dir.UInts(tagColorMap, 3 * 65536);
  t.ColorMap.assign(map.begin(), map.end());
  if (t.ColorMap.size() % 3 != 0) t.ColorMap.clear();
  // Mixed bit depths are the only way this function fails.
  return {};
}

// Both Deflate codes and any unknown compression map to record code 9. For Fax3, T4Options bit 0
// picks between record code 3 (two-dimensional) and 2 (one-dimensional).
std::uint8_t RecordCompression(std::uint32_t compression, std::uint32_t t4Options) {
  switch (compression) {
    case tcNone: return 0;
    case tcCcittRle: return 1;
    case tcCcittFax3: return (t4Options & 1) ? 3 : 2;
    case tcCcittFax4: return 4;
    case tcLzw: return 5;
    case tcOldJpeg: return 6;
    case tcJpeg: return 7;
    case tcPackBits: return 8;
    default: return 9;
  }
}

std::uint8_t RecordPhotometric(std::uint32_t photometric) {
  // Codes 0 to 6 pass through unchanged and 8 becomes 7; every other value, 7 included, is
  // reported as RGB (2).
  if (photometric <= tpYCbCr) return std::uint8_t(photometric);
  if (photometric == tpCieLab) return 7;
  return 2;
}

void RecordTiffFields(const TTiffTags& t, TFormatParams& params) {
  // Each count is clamped before the cast, so out-of-range file values cannot overflow the
  // record's int fields.
  params.BitsPerSample = int(std::min<std::uint32_t>(t.BitsPerSample, 1024));
  params.SamplesPerPixel = int(std::min<std::uint32_t>(t.SamplesPerPixel, 1024));
  params.Width = int(std::min<std::uint32_t>(t.Width, std::numeric_limits<int>::max()));
  params.Height = int(std::min<std::uint32_t>(t.Height, std::numeric_limits<int>::max()));
  params.TiffOrientation = int(std::min<std::uint32_t>(t.Orientation, 65535));
  params.TiffCompression = RecordCompression(t.Compression, t.T4Options);
  params.TiffPhotometric = RecordPhotometric(t.Photometric);
  params.TiffPlanarConfig = int(std::min<std::uint32_t>(t.PlanarConfig, 65535));
  params.TiffDocumentName = t.DocumentName;
  params.TiffImageDescription = t.ImageDescription;
  params.TiffPageName = t.PageName;
  params.TiffPageNumber = int(std::min<std::uint32_t>(t.PageNumber, 65535));
  params.TiffPageCount = int(std::min<std::uint32_t>(t.PageCount, 65535));
  // The count follows the converted palette, so an empty ColorMap gives a count of 0.
  params.ColorMap = PaletteColors(t.ColorMap);
  params.ColorMapCount = int(params.ColorMap.size());
  params.DpiX = RecordDpi(t.XResolution, t.ResolutionUnit);
  params.DpiY = RecordDpi(t.YResolution, t.ResolutionUnit);
  // Positions use the same unit conversion as resolutions but get no default, so an absent
  // position stays 0.
  params.TiffXPos = ToRecordUnits(t.XPosition, t.ResolutionUnit);
  params.TiffYPos = ToRecordUnits(t.YPosition, t.ResolutionUnit);
}

}  // namespace pictaro::tiff
