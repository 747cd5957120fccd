#pragma once
// The fields of one TIFF image directory that the reader uses, with the
// defaults that apply when a tag is absent.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/format_params.h"
#include "imaging/formats/tiff_ifd.h"
#include "imaging/read_error.h"

namespace pictaro::tiff {

enum TTag : std::uint16_t {
  tagNewSubfileType = 254, tagImageWidth = 256, tagImageLength = 257, tagBitsPerSample = 258,
  tagCompression = 259, tagPhotometric = 262, tagFillOrder = 266, tagDocumentName = 269,
  tagImageDescription = 270, tagStripOffsets = 273, tagOrientation = 274, tagSamplesPerPixel = 277,
  tagRowsPerStrip = 278, tagStripByteCounts = 279, tagXResolution = 282, tagYResolution = 283,
  tagPlanarConfig = 284, tagPageName = 285, tagXPosition = 286, tagYPosition = 287, tagT4Options = 292,
  tagT6Options = 293, tagResolutionUnit = 296, tagPageNumber = 297, tagSoftware = 305, tagPredictor = 317,
  tagColorMap = 320, tagTileWidth = 322, tagTileLength = 323, tagTileOffsets = 324, tagTileByteCounts = 325,
  tagInkSet = 332, tagNumberOfInks = 334, tagExtraSamples = 338, tagSampleFormat = 339, tagJpegTables = 347,
  tagJpegProc = 512, tagJpegIfOffset = 513, tagJpegIfByteCount = 514, tagIptc = 33723, tagExifIfd = 34665,
  tagIccProfile = 34675,
};

enum TCompressionCode : std::uint32_t {
  tcNone = 1, tcCcittRle = 2, tcCcittFax3 = 3, tcCcittFax4 = 4, tcLzw = 5, tcOldJpeg = 6, tcJpeg = 7,
  tcAdobeDeflate = 8, tcPackBits = 32773, tcDeflate = 32946,
};

enum TPhotometricCode : std::uint32_t {
  tpWhiteIsZero = 0, tpBlackIsZero = 1, tpRgb = 2, tpPalette = 3, tpMask = 4, tpSeparated = 5, tpYCbCr = 6,
  tpCieLab = 8,
};

struct TTiffTags {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t SamplesPerPixel = 1;
  std::uint32_t BitsPerSample = 1;
  std::uint32_t Compression = tcNone;
  std::uint32_t Photometric = tpRgb;
  std::uint32_t PlanarConfig = 1;
  std::uint32_t Orientation = 1;
  std::uint32_t Predictor = 1;
  std::uint32_t FillOrder = 1;
  std::uint32_t T4Options = 0;
  std::uint32_t T6Options = 0;
  std::uint32_t SampleFormat = 1;
  std::uint32_t InkSet = 1;
  std::uint32_t NumberOfInks = 4;
  std::uint32_t ExtraSample = 0;  // type of the first extra sample (0 unspecified, 1 associated, 2 unassociated)

  // Strips: RowsPerStrip (0 in the file means the whole height). Tiles:
  // Tiled with TileWidth x TileLength.
  std::uint32_t RowsPerStrip = 0;
  bool Tiled = false;
  std::uint32_t TileWidth = 0;
  std::uint32_t TileLength = 0;

  std::uint32_t ResolutionUnit = 2;
  double XResolution = 0;  // 0 when absent or unusable
  double YResolution = 0;
  double XPosition = 0;
  double YPosition = 0;

  std::string DocumentName;
  std::string ImageDescription;
  std::string PageName;
  std::string Software;
  std::uint32_t PageNumber = 0;
  std::uint32_t PageCount = 0;

  std::uint32_t JpegProc = 1;
  std::uint32_t JpegIfOffset = 0;
  std::uint32_t JpegIfByteCount = 0;
  std::span<const std::uint8_t> JpegTables;

  std::vector<std::uint16_t> ColorMap;  // all reds, all greens, all blues; empty when absent
};

// Reads the fields of `dir`. Fails with why the directory cannot be used.
TCodecStatus ReadTiffTags(const TDirectory& dir, TTiffTags& tags);

// The record's compression code for a file's compression and T4Options.
std::uint8_t RecordCompression(std::uint32_t compression, std::uint32_t t4Options);
// The record's photometric code for a file's photometric interpretation.
std::uint8_t RecordPhotometric(std::uint32_t photometric);

// Stores the fields a read reports in the parameter record.
void RecordTiffFields(const TTiffTags& tags, TFormatParams& params);

}  // namespace pictaro::tiff
