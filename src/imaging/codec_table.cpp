// The table of formats by file extension. A plain constant table: nothing is
// registered at run time, so two components never share mutable state.
#include <array>
#include <string_view>

#include "base/ascii.h"
#include "imaging/codec.h"
#include "imaging/formats/bmp.h"
#include "imaging/formats/gif.h"
#include "imaging/formats/heif.h"
#include "imaging/formats/jpeg.h"
#include "imaging/formats/jxl.h"
#include "imaging/formats/pcx.h"
#include "imaging/formats/png.h"
#include "imaging/formats/tiff.h"
#include "imaging/formats/webp.h"

namespace pictaro {
namespace {

// Each codec's Read and Write go in the table as plain function pointers, and FileType is the code
// the caller records after a successful read.
constexpr TCodec kJpeg{"JPEG", ftJPEG, ReadJpeg, WriteJpeg};
constexpr TCodec kPng{"PNG", ftPNG, ReadPng, WritePng};
constexpr TCodec kBmp{"BMP", ftBMP, ReadBmp, WriteBmp};
constexpr TCodec kGif{"GIF", ftGIF, ReadGif, WriteGif};
constexpr TCodec kPcx{"PCX", ftPCX, ReadPcx, WritePcx};
constexpr TCodec kTiff{"TIFF", ftTIFF, ReadTiff, WriteTiff};
constexpr TCodec kWebp{"WebP", ftWEBP, ReadWebp, WriteWebp};
// One reader takes HEIC and AVIF alike: libheif tells them apart by content.
constexpr TCodec kHeic{"HEIF", ftHEIF, ReadHeif, WriteHeic};
// AVIF differs from the HEIF entry only in its name, FileType and writer, so both extensions read
// the same way.
constexpr TCodec kAvif{"AVIF", ftAVIF, ReadHeif, WriteAvif};
// Write is null, so ".jxl" files resolve to a codec that can read but not write.
constexpr TCodec kJxl{"JPEG XL", ftJXL, ReadJxl, nullptr};

// Ext includes the leading dot and is lower case, as CodecForPath compares against a lowered
// suffix.
struct TExtension {
  std::string_view Ext;
  const TCodec* Codec;
};

// Several extensions share one codec, and CodecForPath scans this array in order, returning the
// first match.
constexpr std::array kExtensions{
    TExtension{".jpg", &kJpeg},  TExtension{".jpeg", &kJpeg}, TExtension{".jpe", &kJpeg},
    TExtension{".gif", &kGif},   TExtension{".tif", &kTiff},  TExtension{".tiff", &kTiff},
    TExtension{".fax", &kTiff},  TExtension{".g3n", &kTiff},  TExtension{".g3f", &kTiff},
    TExtension{".pcx", &kPcx},   TExtension{".png", &kPng},   TExtension{".bmp", &kBmp},
    TExtension{".dib", &kBmp},   TExtension{".rle", &kBmp},   TExtension{".webp", &kWebp},
    TExtension{".heic", &kHeic}, TExtension{".heif", &kHeic}, TExtension{".hif", &kHeic},
    TExtension{".avif", &kAvif}, TExtension{".jxl", &kJxl},
};

}  // namespace

void AddWarning(TDecodeTarget& out, std::string text) {
  constexpr std::size_t kMaxWarnings = 5;
  // Only the first kMaxWarnings (5) are kept; later ones are dropped without notice.
  if (out.Warnings.size() < kMaxWarnings) out.Warnings.push_back(std::move(text));
}

const TCodec* CodecForPath(const std::string& path) {
  auto dot = path.find_last_of('.');
  auto slash = path.find_last_of('/');
  // Only '/' counts as a separator: "dir.v2/file" gives dot < slash and so null, while "photo.JPG"
  // lowers to ".jpg" and finds kJpeg.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  // The suffix runs from the last dot, so "a.tar.gz" looks up ".gz" and returns null.
  std::string ext = AsciiLower(std::string_view(path).substr(dot));
  for (const auto& e : kExtensions)
    if (e.Ext == ext) return e.Codec;
  return nullptr;
}

// Each accessor returns a reference to a constant with static storage, valid for the whole run.
const TCodec& JpegCodec() { return kJpeg; }
const TCodec& PngCodec() { return kPng; }
const TCodec& BmpCodec() { return kBmp; }
const TCodec& GifCodec() { return kGif; }
const TCodec& PcxCodec() { return kPcx; }
const TCodec& TiffCodec() { return kTiff; }
const TCodec& WebpCodec() { return kWebp; }
const TCodec& AvifCodec() { return kAvif; }
const TCodec& HeicCodec() { return kHeic; }

}  // namespace pictaro
