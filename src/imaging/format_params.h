#pragma once
// The format parameter record of an image component: what the last reader
// found in its file, and what the writers take as their options.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/color.h"

namespace pictaro {

// Screen resolution used where a file gives none.
inline constexpr int kScreenDpi = 96;

enum TFileType : int {
  ftOther = 0, ftTIFF = 1, ftGIF = 2, ftJPEG = 3, ftPCX = 4, ftBMP = 5, ftICO = 6, ftCUR = 7,
  ftPNG = 8, ftWMF = 9, ftEMF = 10, ftTGA = 11, ftPNM = 12, ftWEBP = 13, ftHEIF = 14, ftAVIF = 15,
  ftJXL = 16,
};

struct TJpegMarker {
  std::uint8_t Type = 0;  // marker code, e.g. 0xE1 for APP1, 0xFE for a comment
  std::vector<std::uint8_t> Data;
  friend bool operator==(const TJpegMarker&, const TJpegMarker&) = default;
};

// The metadata blocks of a picture, kept format-neutral so that any reader can
// fill them and any writer that can hold them can embed them. Empty means
// absent.
struct TPictureMetadata {
  std::vector<std::uint8_t> Icc;   // ICC profile, the whole profile
  std::vector<std::uint8_t> Exif;  // TIFF-structured Exif block, without the "Exif\0\0" prefix
  std::vector<std::uint8_t> Xmp;   // XMP packet (UTF-8 XML)
  std::vector<std::uint8_t> Iptc;  // IPTC-IIM records (the content of Photoshop resource 0x0404)
  friend bool operator==(const TPictureMetadata&, const TPictureMetadata&) = default;
};

struct TFormatParams {
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  int Width = 0;
  int Height = 0;
  int DpiX = kScreenDpi;
  int DpiY = kScreenDpi;
  int FileType = ftOther;
  std::string FileName;
  std::vector<TRGB> ColorMap;
  int ColorMapCount = 0;

  std::uint8_t TiffCompression = 0;
  int TiffImageIndex = 0;
  std::uint8_t TiffPhotometric = 2;
  int TiffPlanarConfig = 1;
  int TiffXPos = 0;
  int TiffYPos = 0;
  std::string TiffDocumentName;
  std::string TiffImageDescription;
  std::string TiffPageName;
  int TiffPageNumber = 0;
  int TiffPageCount = 0;
  int TiffJpegQuality = 80;
  int TiffOrientation = 1;  // orientation tag of the last TIFF read (recorded, not applied)
  int TiffImageCount = 0;  // number of images (directories) seen in the last TIFF read

  std::string GifVersion = "GIF89a";
  int GifImageIndex = 0;
  int GifXPos = 0;
  int GifYPos = 0;
  int GifDelayTime = 0;
  bool GifTransparent = false;
  TRGB GifTransparentColor{};
  bool GifInterlaced = false;
  int GifWinWidth = 0;
  int GifWinHeight = 0;
  TRGB GifBackground{};
  int GifRatio = 0;
  std::vector<std::string> GifComments;
  int GifImageCount = 0;

  std::uint8_t JpegColorSpace = 2;  // 0 RGB, 1 gray, 2 YCbCr, 3 CMYK, 4 YCCK
  int JpegQuality = 80;
  std::uint8_t JpegDctMethod = 0;   // 0 integer slow, 1 integer fast, 2 float
  bool JpegOptimalHuffman = false;
  int JpegSmooth = 0;
  bool JpegProgressive = false;
  std::uint8_t JpegScale = 1;       // 0 automatic, 1 full, 2 half, 3 quarter, 4 eighth
  int JpegScaleUsed = 1;
  std::vector<TJpegMarker> JpegMarkers;
  int JpegFullWidth = 0;
  int JpegFullHeight = 0;

  int PcxVersion = 5;
  bool PcxCompression = true;

  std::uint8_t BmpVersion = 1;
  std::uint8_t BmpCompression = 0;

  bool PngInterlaced = false;
  TRGB PngBackground{};
  std::uint8_t PngFilter = 0;       // 0 none, 1 sub, 2 Paeth
  int PngCompression = 5;

  int WebpQuality = 80;  // 1..100; 100 writes lossless
  int AvifQuality = 60;  // 1..100 for AVIF and HEIC; 100 writes lossless

  TPictureMetadata Metadata;  // what the last reader found; what the writers embed
  // Asked before a load: a reader that can convert the pixels of a picture
  // with an RGB or gray profile to sRGB while it decodes them (JPEG) does,
  // and leaves no profile in Metadata. Other readers ignore it.
  bool SrgbWhileDecoding = false;

  // Clears the information part before a load: texts, comment and marker lists.
  void ClearInformation() {
    TiffDocumentName.clear();
    TiffImageDescription.clear();
    TiffPageName.clear();
    GifComments.clear();
    JpegMarkers.clear();
    Metadata = TPictureMetadata{};
  }
};

}  // namespace pictaro
