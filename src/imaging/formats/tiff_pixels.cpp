/*
 * Converts rows of decoded TIFF samples into the 24-bit blue-green-red or 1-bit rows of a working
 * image, and writes any alpha to a separate mask. Setup reads the tags once, picks one conversion
 * kind and precomputes what it needs: the gray lookup table, the palette or the 16-bit shift.
 * SetCmykProfile must come after Setup, because it checks that kind. Convert is then called for
 * each piece of a row and dispatches on the kind. It unpacks sub-byte samples into a reused buffer
 * and divides premultiplied colours by their alpha. SwapRedBlue and CopyBits are the shared fast
 * paths for plain RGB rows and bilevel rows.
 */
#include "imaging/formats/tiff_pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging/formats/cielab.h"
#include "imaging/formats/tiff_palette.h"

namespace pictaro::tiff {
namespace {

// Builds the message from the photometric value, sample count and depth, e.g. "photometric 2 with
// 2 samples of 16 bits".
TCodecStatus Unsupported(const TTiffTags& t) {
  return {TReadError::Unsupported, "unsupported TIFF layout: photometric " + std::to_string(t.Photometric) + " with " +
                                       std::to_string(t.SamplesPerPixel) +
                                       (t.SamplesPerPixel == 1 ? " sample" : " samples") + " of " +
                                       std::to_string(t.BitsPerSample) + (t.BitsPerSample == 1 ? " bit" : " bits")};
}

// Stores one pixel in the image's blue, green, red byte order.
inline void Put(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

// Divides premultiplied colours by their alpha, rounding to the nearest
// level; fully transparent pixels keep the colour stored (black in files
// that follow the rule).
void Unpremultiply(std::uint8_t* bgr, const std::uint8_t* alpha, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, bgr += 3) {
    const unsigned a = alpha[i];
    // At 255 the colour is already final, and at 0 the division would be by zero, so both are
    // skipped.
    if (a == 0 || a == 255) continue;
    // Example: stored 64 with alpha 128 gives (64*255 + 64) / 128 = 128; results above 255 are
    // clamped.
    for (int c = 0; c < 3; ++c) bgr[c] = std::uint8_t(std::min((bgr[c] * 255u + a / 2) / a, 255u));
  }
}

// (255 - ink) * (255 - k) / 255, rounded to the nearest level.
inline std::uint8_t Ink(unsigned ink, unsigned k) { return std::uint8_t(((255 - ink) * (255 - k) + 127) / 255); }

}  // namespace

namespace {

// Scalar swap of bytes 0 and 2 of each 3-byte pixel; it also finishes the tail of the SSSE3
// version.
void SwapRedBluePlain(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    out[3 * i] = in[3 * i + 2];
    out[3 * i + 1] = in[3 * i + 1];
    out[3 * i + 2] = in[3 * i];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Five pixels per byte shuffle; each 16-byte store spills one byte that the
// next store overwrites, so the last pixels go the plain way.
__attribute__((target("ssse3"))) void SwapRedBlueSsse3(const std::uint8_t* in, std::uint8_t* out,
                                                       std::size_t pixels) {
  // Source index for each output byte: each group of three is reversed, and byte 15 passes through
  // unchanged.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t i = 0;
  // Each 16-byte load and store also touches the first byte of the sixth pixel, so a step is taken
  // only while six pixels remain. For 10 pixels the loop does pixels 0-4 once and the plain loop
  // does 5-9.
  for (; i + 6 <= pixels; i += 5, in += 15, out += 15) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, order));
  }
  // The pointers have already advanced, so the plain swap starts at pixel i.
  SwapRedBluePlain(in, out, pixels - i);
}
#endif

}  // namespace

void SwapRedBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The CPU check runs on the first call only and is kept in the static.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    SwapRedBlueSsse3(in, out, pixels);
    return;
  }
#endif
  SwapRedBluePlain(in, out, pixels);
}

// When the destination is byte-aligned, whole bytes are copied (or inverted) at once and only the
// last partial byte is masked. Otherwise each bit is read and then set or cleared on its own.
void CopyBits(const std::uint8_t* src, std::uint8_t* dst, int dstBit, int count, bool invert) {
  if (count <= 0) return;
  const std::uint8_t flip = invert ? 0xFF : 0x00;
  if ((dstBit & 7) == 0) {
    std::uint8_t* d = dst + (dstBit >> 3);
    int whole = count >> 3;
    if (invert) {
      for (int i = 0; i < whole; ++i) d[i] = std::uint8_t(src[i] ^ 0xFF);
    } else {
      std::memcpy(d, src, std::size_t(whole));
    }
    int rest = count & 7;
    if (rest) {
      // Keeps the top `rest` bits, e.g. rest 3 gives mask 0xE0, so the low bits of the destination
      // byte survive.
      std::uint8_t mask = std::uint8_t(0xFF << (8 - rest));
      d[whole] = std::uint8_t((d[whole] & ~mask) | ((src[whole] ^ flip) & mask));
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Bit i of the source, counted from the most significant bit of byte i/8.
    int bit = ((src[i >> 3] ^ flip) >> (7 - (i & 7))) & 1;
    int to = dstBit + i;
    std::uint8_t mask = std::uint8_t(0x80 >> (to & 7));
    if (bit) {
      dst[to >> 3] |= mask;
    } else {
      dst[to >> 3] &= std::uint8_t(~mask);
    }
  }
}

// Must run before SetCmykProfile and Convert, which both read the kind chosen here.
TCodecStatus TPixelConverter::Setup(const TTiffTags& t, bool bigEndian) {
  const unsigned s = t.SamplesPerPixel;
  const unsigned b = t.BitsPerSample;
  samples_ = s;
  bits_ = b;
  // Big-endian files store the high byte of a 16-bit sample first, so msb_ is 0 for them and 1 for
  // little-endian files.
  msb_ = bigEndian ? 0 : 1;
  format_ = pf24Bit;
  // Only sample formats 1 and 4 pass, unless the compression is JPEG. Format 3 is reported as
  // floating point and any other value as signed.
  if (t.SampleFormat != 1 && t.SampleFormat != 4 && t.Compression != tcJpeg)
    return {TReadError::Unsupported, t.SampleFormat == 3 ? "floating-point TIFF samples are not supported"
                                                         : "signed TIFF samples are not supported"};
  if (s > 8) return Unsupported(t);
  // An alpha plane comes from four samples with extra sample type 2, from 8-bit gray with a second
  // sample, or from four RGB samples of any extra sample type.
  alpha_ = (s == 4 && t.ExtraSample == 2) || (s == 2 && b == 8) || (s == 4 && t.Photometric == tpRgb);
  associated_ = t.ExtraSample == 1;

  switch (t.Photometric) {
    case tpWhiteIsZero:
    case tpBlackIsZero: {
      const bool whiteIsZero = t.Photometric == tpWhiteIsZero;
      if (s == 1 && b == 1) {
        kind_ = kBilevel;
        format_ = pf1Bit;
        invert_ = whiteIsZero;
        return {};
      }
      // Covers 2 to 8 bits with one sample, or 8-bit gray with an alpha sample; 1-bit gray has
      // already gone the bilevel way above.
      if (b >= 2 && b <= 8 && (s == 1 || (s == 2 && b == 8))) {
        kind_ = s == 1 ? kGray : kGrayAlpha;
        // The table covers every byte value, so unpacked samples index it directly. At 2 bits max
        // is 3, so 1 maps to 85 and 3 to 255; 4-bit values are multiplied by 16 and 8-bit ones are
        // kept as they are.
        unsigned max = (1u << b) - 1;
        for (unsigned v = 0; v < 256; ++v) {
          unsigned g = b == 4 ? v * 16 : b == 8 ? v : std::min(v, max) * 255 / max;
          // Clamps the 4-bit scaling, whose products pass 255 for indices above 15.
          g = std::min(g, 255u);
          grayLut_[v] = std::uint8_t(whiteIsZero ? 255 - g : g);
        }
        return {};
      }
      // 16-bit gray with one sample, or with a second sample that Convert skips; no alpha plane is
      // made for it.
      if (b == 16 && s <= 2) {
        kind_ = kGray16;
        whiteIsZero_ = whiteIsZero;
        // Look@Molli writes 12-bit values in 16-bit samples.
        shift16_ = t.Software.compare(0, 15, "Look@Molli v1.1") == 0 ? 4 : 8;
        return {};
      }
      return Unsupported(t);
    }
    case tpRgb:
      // A single 16-bit RGB sample is read as 5 bits each of red, green and blue.
      if (s == 1 && b == 16) kind_ = kRgb555;
      else if (s >= 3 && b == 8) kind_ = kRgb8;
      else if (s >= 3 && b == 16) kind_ = kRgb16;
      else return Unsupported(t);
      return {};
    case tpPalette:
      // The map is converted before the sample checks, so a missing map fails as Corrupt whatever
      // the layout.
      palette_ = PaletteColors(t.ColorMap);
      if (palette_.empty()) return {TReadError::Corrupt, "the TIFF palette image has no colour map"};
      // Sub-byte indices are unpacked in Convert; with two 8-bit samples the second is alpha.
      if (s == 1 && b >= 1 && b <= 8) kind_ = kPalette;
      else if (s == 2 && b == 8) kind_ = kPaletteAlpha;
      else return Unsupported(t);
      return {};
    case tpSeparated:
      // Ink set 1 is CMYK; 0 is accepted as well.
      if (t.InkSet != 1 && t.InkSet != 0)
        return {TReadError::Unsupported, "TIFF separations other than CMYK are not supported"};
      if (s >= 4 && b == 8) kind_ = kCmyk8;
      else if (s >= 4 && b == 16) kind_ = kCmyk16;
      else return Unsupported(t);
      return {};
    // The reader never passes JPEG-compressed images to Setup, so here this refuses YCbCr samples
    // under the other compressions.
    case tpYCbCr: return {TReadError::Corrupt, "TIFF YCbCr images are supported with JPEG compression only"};
    case tpCieLab:
      // Lab needs at least three 8-bit samples; any further samples are skipped.
      if (s >= 3 && b == 8) {
        kind_ = kLab8;
        return {};
      }
      return Unsupported(t);
    default:
      return {TReadError::Unsupported, "unsupported TIFF photometric interpretation " + std::to_string(t.Photometric)};
  }
}

// Returns the samples unchanged at 8 bits or more. Smaller depths are spread into unpacked_, one
// byte per sample, and the pointer stays valid until the next call.
const std::uint8_t* TPixelConverter::Unpacked(const std::uint8_t* samples, int count) {
  if (bits_ >= 8) return samples;
  unpacked_.resize(std::size_t(count));
  const unsigned b = bits_;
  const unsigned mask = (1u << b) - 1;
  // Depths of 1, 2 and 4 bits never cross a byte boundary. At 2 bits, sample 5 is byte 1 shifted
  // right by 8 - 2*(1+1) = 4.
  if (8 % b == 0) {
    const unsigned perByte = 8 / b;
    for (int i = 0; i < count; ++i) {
      unsigned shift = 8 - b * (unsigned(i) % perByte + 1);
      unpacked_[std::size_t(i)] = std::uint8_t((samples[unsigned(i) / perByte] >> shift) & mask);
    }
    return unpacked_.data();
  }
  // Other depths read a 16-bit window that starts at the sample's first byte. A 3-bit sample 2
  // starts at bit 6, runs into the next byte and is shifted right by 16 - 6 - 3 = 7.
  for (int i = 0; i < count; ++i) {
    std::size_t bit = std::size_t(i) * b;
    // The next byte is read only when the sample runs past the current one.
    unsigned word = (unsigned(samples[bit >> 3]) << 8) | ((bit & 7) + b > 8 ? samples[(bit >> 3) + 1] : 0);
    unpacked_[std::size_t(i)] = std::uint8_t((word >> (16 - (bit & 7) - b)) & mask);
  }
  return unpacked_.data();
}

// Writes pixels x to x+count-1 of row y, plus alpha for those columns when an alpha row is given.
void TPixelConverter::Convert(const std::uint8_t* in, int x, int count, int y, TWorkBitmap& image,
                              TAlphaMask* alpha) {
  // 24-bit rows start at byte 3*x; bilevel rows start at 0 because CopyBits takes x as a bit
  // offset.
  std::uint8_t* out = image.Row(y) + (format_ == pf24Bit ? 3 * std::size_t(x) : 0);
  // No alpha is written when the mask was never allocated.
  std::uint8_t* a = alpha && !alpha->Empty() ? alpha->Row(y) + x : nullptr;
  const std::size_t s = samples_;
  const std::size_t n = std::size_t(count);
  switch (kind_) {
    case kBilevel:
      CopyBits(in, image.Row(y), x, count, invert_);
      break;
    case kGray: {
      const std::uint8_t* p = Unpacked(in, count);
      for (std::size_t i = 0; i < n; ++i, out += 3) {
        std::uint8_t g = grayLut_[p[i]];
        Put(out, g, g, g);
      }
      break;
    }
    case kGrayAlpha:
      for (std::size_t i = 0; i < n; ++i, out += 3) {
        // Gray with alpha is always 8-bit here, so the samples need no unpacking.
        std::uint8_t g = grayLut_[in[2 * i]];
        Put(out, g, g, g);
        if (a) a[i] = in[2 * i + 1];
      }
      break;
    case kGray16:
      for (std::size_t i = 0; i < n; ++i, out += 3) {
        // A step of 2*s bytes skips any second sample.
        const std::uint8_t* p = in + 2 * s * i;
        // msb_ of 0 means the file is big-endian.
        unsigned v = msb_ == 0 ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
        if (whiteIsZero_) v = 65535 - v;
        auto g = std::uint8_t(std::min(v >> shift16_, 255u));
        Put(out, g, g, g);
      }
      break;
    case kRgb555:
      for (std::size_t i = 0; i < n; ++i, out += 3) {
        const std::uint8_t* p = in + 2 * i;
        unsigned v = msb_ == 0 ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
        // Five-bit levels are multiplied by 8, so 31 gives 248.
        Put(out, std::uint8_t(((v >> 10) & 31) * 8), std::uint8_t(((v >> 5) & 31) * 8), std::uint8_t((v & 31) * 8));
      }
      break;
    case kRgb8:
      // Three 8-bit samples are a plain byte swap; more samples take the loop, which reads the
      // fourth as alpha.
      if (s == 3) {
        SwapRedBlue(in, out, n);
        break;
      }
      for (std::size_t i = 0; i < n; ++i, out += 3, in += s) {
        Put(out, in[0], in[1], in[2]);
        // Reached only with four or more samples, so in[3] exists.
        if (a) a[i] = in[3];
      }
      break;
    case kRgb16:
      for (std::size_t i = 0; i < n; ++i, out += 3, in += 2 * s) {
        // Only the high byte of each 16-bit sample is kept.
        Put(out, in[msb_], in[2 + msb_], in[4 + msb_]);
        if (a && s >= 4) a[i] = in[6 + msb_];
      }
      break;
    case kPalette: {
      const std::uint8_t* p = Unpacked(in, count);
      const std::size_t size = palette_.size();
      for (std::size_t i = 0; i < n; ++i, out += 3) {
        // Indices past the end of the palette show entry 0.
        const TRGB& c = p[i] < size ? palette_[p[i]] : palette_[0];
        Put(out, c.r, c.g, c.b);
      }
      break;
    }
    case kPaletteAlpha: {
      const std::size_t size = palette_.size();
      for (std::size_t i = 0; i < n; ++i, out += 3) {
        std::uint8_t index = in[2 * i];
        const TRGB& c = index < size ? palette_[index] : palette_[0];
        Put(out, c.r, c.g, c.b);
        // The second sample goes into the mask inverted.
        if (a) a[i] = std::uint8_t(255 - in[2 * i + 1]);
      }
      break;
    }
    case kCmyk8:
    case kCmyk16:
      // With a managed profile the inks are gathered and the profile converts them; otherwise a
      // plain formula is used without any profile.
      if (cmyk_ && cmyk_->Managed()) {
        // Four 8-bit inks a pixel (the high bytes of 16-bit ones), then
        // through the profile.
        const std::size_t step = kind_ == kCmyk8 ? s : 2 * s, at = kind_ == kCmyk8 ? 0 : msb_,
                          width = kind_ == kCmyk8 ? 1 : 2;
        inks_.resize(4 * n);
        for (std::size_t i = 0; i < n; ++i)
          for (std::size_t c = 0; c < 4; ++c) inks_[4 * i + c] = in[i * step + c * width + at];
        cmyk_->Row(inks_.data(), out, n);
      } else if (kind_ == kCmyk8) {
        // Each channel is (255 - ink) * (255 - k) / 255, e.g. ink 128 with k 64 gives 95.
        for (std::size_t i = 0; i < n; ++i, out += 3, in += s) Put(out, Ink(in[0], in[3]), Ink(in[1], in[3]), Ink(in[2], in[3]));
      } else {
        for (std::size_t i = 0; i < n; ++i, out += 3, in += 2 * s) {
          // The high byte of the fourth ink is K.
          unsigned k = in[6 + msb_];
          Put(out, Ink(in[msb_], k), Ink(in[2 + msb_], k), Ink(in[4 + msb_], k));
        }
      }
      break;
    case kLab8:
      for (std::size_t i = 0; i < n; ++i, out += 3, in += s) {
        // The a and b values are signed bytes.
        TRGB c = CieLabToRgb(in[0], std::int8_t(in[1]), std::int8_t(in[2]));
        Put(out, c.r, c.g, c.b);
      }
      break;
  }
  // Premultiplied colours are divided after conversion, using the alpha just written, and only for
  // kinds whose alpha comes from a sample; palette alpha is left alone.
  if (associated_ && a && (kind_ == kRgb8 || kind_ == kRgb16 || kind_ == kGrayAlpha)) Unpremultiply(image.Row(y) + 3 * std::size_t(x), a, n);
}

void TPixelConverter::SetCmykProfile(std::span<const std::uint8_t> icc) {
  // Reads kind_, so it must follow Setup; the other kinds ignore the profile.
  if (kind_ == kCmyk8 || kind_ == kCmyk16) cmyk_ = std::make_unique<TCmykToBgr>(icc, false);
}

}  // namespace pictaro::tiff
