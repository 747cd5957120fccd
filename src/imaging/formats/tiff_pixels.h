#pragma once
// Turns decoded TIFF sample rows into pixels of the working image: the
// conversion for each photometric interpretation, sample count and depth.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/color.h"
#include "imaging/color_profile.h"
#include "imaging/formats/tiff_tags.h"
#include "imaging/read_error.h"
#include "imaging/work_bitmap.h"

namespace pictaro::tiff {

class TPixelConverter {
 public:
  // Chooses the conversion for the image's fields. Fails (Unsupported) when
  // the combination cannot be shown.
  TCodecStatus Setup(const TTiffTags& tags, bool bigEndian);
  // CMYK images: the inks become colours through `icc` (the image's own
  // profile) or, when it is not a usable CMYK profile, the standard one.
  void SetCmykProfile(std::span<const std::uint8_t> icc);

  // pf1Bit for bilevel images (not palette), else pf24Bit.
  TPixelFormat Format() const { return format_; }
  // True when the image gets an alpha plane.
  bool HasAlpha() const { return alpha_; }
  // True for rows of plain 8-bit red, green, blue.
  bool PlainRgb8() const { return kind_ == kRgb8 && samples_ == 3; }

  // Converts `count` pixels of a row of chunky samples (as stored, sub-byte
  // samples packed) into row `y` of `image` from column `x` on.
  void Convert(const std::uint8_t* samples, int x, int count, int y, TWorkBitmap& image, TAlphaMask* alpha);

 private:
  enum TKind { kBilevel, kGray, kGray16, kGrayAlpha, kRgb555, kRgb8, kRgb16, kPalette, kPaletteAlpha, kCmyk8,
               kCmyk16, kLab8 };

  const std::uint8_t* Unpacked(const std::uint8_t* samples, int count);

  TKind kind_ = kRgb8;
  TPixelFormat format_ = pf24Bit;
  bool alpha_ = false;
  bool associated_ = false;   // colours premultiplied by alpha (extra sample type 1)
  bool invert_ = false;       // bilevel: stored 0 is white
  unsigned samples_ = 3;
  unsigned bits_ = 8;
  unsigned msb_ = 0;          // 16-bit samples: index of the high byte
  unsigned shift16_ = 8;      // 16-bit gray: right shift to 8 bits
  bool whiteIsZero_ = false;  // 16-bit gray
  std::uint8_t grayLut_[256] = {};
  std::vector<TRGB> palette_;
  std::vector<std::uint8_t> unpacked_;
  std::unique_ptr<TCmykToBgr> cmyk_;  // CMYK images only
  std::vector<std::uint8_t> inks_;    // four 8-bit inks a pixel, for cmyk_
};

// Reverses the three bytes of each of `pixels` pixels (RGB to the image's
// blue, green, red and back). `in` and `out` do not overlap.
void SwapRedBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// Copies `count` bits from the start of `src` to `dst` from bit `dstBit` on
// (most significant bit first), inverting them when `invert`; other bits of
// `dst` stay as they are.
void CopyBits(const std::uint8_t* src, std::uint8_t* dst, int dstBit, int count, bool invert);

}  // namespace pictaro::tiff
