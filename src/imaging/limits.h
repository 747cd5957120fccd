#pragma once
// Resource bounds of the engine, for files from anyone. Every size a reader
// finds in a file is checked against these before anything is allocated;
// a file over a bound fails with TReadError::TooLarge (or Truncated when the
// data cannot hold what the headers declare). See "Reading untrusted files"
// in docs/architecture.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/read_error.h"

namespace pictaro {

// 2^28 pixels: about 268 megapixels, 800 MB of 24-bit rows.
inline constexpr std::int64_t kDefaultMaxPixels = std::int64_t(1) << 28;
// 16 MB: the largest ICC profiles of print workflows fit, and four times the
// largest XMP packet the readers keep.
inline constexpr std::size_t kDefaultMaxMetadataBytes = std::size_t(16) << 20;
// Deflate cannot shrink data by more than about 1032:1, so rows needing
// more than this many times the compressed size cannot be in the file.
inline constexpr std::uint64_t kDefaultMaxExpansion = 1100;

struct TLimits {
  // Pixels (width x height) of one picture a reader may allocate; also the
  // largest size a resample may produce.
  std::int64_t MaxPixels = kDefaultMaxPixels;
  // Bytes of one metadata block (Exif, XMP, IPTC, ICC profile) kept from a
  // file; a larger block is dropped and the picture is still read.
  std::size_t MaxMetadataBytes = kDefaultMaxMetadataBytes;
  // How many times the size of its compressed data a picture's rows may be;
  // a header declaring more is refused before its rows are allocated.
  std::uint64_t MaxExpansion = kDefaultMaxExpansion;
};

// Success when w x h is a size the engine may allocate; otherwise TooLarge
// ("image too large: 70000 x 70000") or Corrupt ("invalid image size: 0 x 5").
TCodecStatus CheckImageSize(std::int64_t width, std::int64_t height, const TLimits& limits);

// Parses a --max-pixels value: a count ("50000000") or megapixels ("50M");
// at least 1, at most 2^40. Returns 0 when the text is not such a value.
std::int64_t ParseMaxPixels(const std::string& text);

}  // namespace pictaro
