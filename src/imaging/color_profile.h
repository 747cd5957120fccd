#pragma once
// Colour profiles: what an embedded ICC profile says about a picture, and
// the conversion of its pixels to sRGB through Little CMS. Readers put the
// profile they find into TFormatParams::Metadata.Icc; everything here works
// from those bytes and the working image, whatever the file format was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/format_params.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

// Profiles outside these sizes are ignored: below, no profile fits its own
// header and tag count; above, no real profile is that large (the largest
// CMYK profiles with big tables are a few megabytes).
inline constexpr std::size_t kMinIccSize = 132;
inline constexpr std::size_t kMaxIccSize = 16u << 20;

// What a picture's profile is used for (the batch run takes it from the
// preset's ColorProfile, see core/batch/engine_modes.h).
enum class TColorProfileMode {
  ConvertToSrgb,  // pixels converted to sRGB, no profile written
  Keep,           // pixels unchanged, the profile written where the format can hold one
  Ignore,         // pixels unchanged, no profile written
};

// The colour space a profile's header names.
enum class TIccSpace { Other, Rgb, Gray, Cmyk };

// Reads the header only: the data colour space, or Other when the bytes are
// too short, too long or not a profile.
TIccSpace IccColorSpace(std::span<const std::uint8_t> icc);

// Converts a 24-bit image whose pixels are in the colour space of `icc` (an
// RGB or gray profile) to sRGB, in place. Profiles equivalent to sRGB leave
// the pixels as they are. Returns false, pixels untouched, when the profile
// cannot be used (damaged, another colour space, an unusable profile class).
bool ConvertToSrgb(TWorkBitmap& image, std::span<const std::uint8_t> icc);

// Converts rows of a 24-bit image in the colour space of an RGB or gray
// profile to sRGB, in place; for readers that convert rows as they decode
// them, while they are still in the cache. Made once per picture: the
// transform behind it is shared by every picture with the same profile.
class TRowsToSrgb {
 public:
  explicit TRowsToSrgb(std::span<const std::uint8_t> icc);
  ~TRowsToSrgb();
  TRowsToSrgb(const TRowsToSrgb&) = delete;
  TRowsToSrgb& operator=(const TRowsToSrgb&) = delete;

  // False when the profile cannot be used: Rows then does nothing.
  bool Usable() const { return transform_ != nullptr; }
  void Rows(TWorkBitmap& image, int first, int count) const;
  // True when the profile is a matrix-shaper one (tone curves and
  // primaries) and converts through precomputed tables rather than
  // through Little CMS.
  bool Tabulated() const;
  // True when, besides, each output channel depends on at most two source
  // channels (primaries shared with sRGB, as Adobe RGB's red and blue are)
  // and the 512-bit arithmetic looks each one up in a table of those two.
  bool PairTabulated() const;

 private:
  std::shared_ptr<const struct TCachedTransform> transform_;
};

// The arithmetic behind matrix-shaper conversions: 512-bit vectors where the
// processor has them (AVX-512 with byte permutes), else 128-bit ones; with
// 512-bit vectors, profiles whose output channels each depend on at most two
// source channels go through tables of those pairs instead (Best). They
// agree within one level; tests choose each in turn to check them all.
enum class TColorKernel { Best, Narrow, Wide };
void SetColorKernel(TColorKernel kernel);
// True when conversions use the 512-bit arithmetic now.
bool WideColorKernelInUse();

// Applies a profile mode to a loaded picture: under ConvertToSrgb the pixels
// are converted and the profile dropped, under Ignore the profile is
// dropped, under Keep it stays for the writer. A profile that does not
// describe the working image (a CMYK profile once the reader made RGB of the
// picture) is dropped under every mode. Untagged pictures are left alone.
void ApplyColorProfile(TWorkBitmap& image, TPictureMetadata& metadata, TColorProfileMode mode);

// Converts rows of 8-bit CMYK to blue, green, red through a CMYK profile: the
// picture's own or, when it has none (or an unusable one), the standard CMYK
// profile installed with Ghostscript. When neither can be used the naive
// formula (each of R, G, B = (1 - ink) x (1 - black)) stands in.
class TCmykToBgr {
 public:
  // `inverted`: the samples are stored with 255 meaning no ink, as Adobe
  // applications write CMYK JPEG files.
  TCmykToBgr(std::span<const std::uint8_t> icc, bool inverted);
  ~TCmykToBgr();
  TCmykToBgr(const TCmykToBgr&) = delete;
  TCmykToBgr& operator=(const TCmykToBgr&) = delete;

  void Row(const std::uint8_t* cmyk, std::uint8_t* bgr, std::size_t width) const;
  // True when a profile is used, false when the naive formula is.
  bool Managed() const { return transform_ != nullptr; }

 private:
  std::shared_ptr<const struct TCachedTransform> transform_;
  bool inverted_ = false;
};

// Converts rows of blue, green, red (sRGB) to CMYK in the space of the
// standard CMYK profile, stored inverted (255 = no ink) as Adobe applications
// and libjpeg with its Adobe marker expect; TCmykToBgr without a profile of
// the picture's own reads them back. Without the standard profile: black is
// what the brightest channel leaves, each ink scaled up by it.
class TBgrToCmyk {
 public:
  TBgrToCmyk();
  void Row(const std::uint8_t* bgr, std::uint8_t* cmyk, std::size_t width) const;

 private:
  void* transform_ = nullptr;  // shared, made once; null without the standard profile
};

// Where the standard CMYK profile is looked for.
const char* StandardCmykProfilePath();

// The pieces of a profile spread over JPEG APP2 "ICC_PROFILE\0" segments
// (given: the contents of every APP2 marker, in file order), put back
// together by sequence number. Returns empty when the set is incomplete,
// inconsistent or larger than kMaxIccSize.
std::vector<std::uint8_t> AssembleJpegIcc(std::span<const std::span<const std::uint8_t>> app2);

// True for the contents of an APP2 marker that carries a piece of an ICC profile.
bool IsJpegIccSegment(std::span<const std::uint8_t> app2);

}  // namespace pictaro
