#include "imaging/color_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictaro {

// A matrix-shaper profile (Adobe RGB, Display P3, ProPhoto and nearly every
// camera and screen profile) converts to sRGB as encode(M x decode(pixel)):
// one tone curve per channel, a 3 x 3 matrix, the sRGB curve. Each source
// channel's curve and matrix column are folded into one table of its 256
// levels, so a pixel costs three table rows added together and one lookup
// per channel in the table of the sRGB curve; Little CMS's own evaluation of
// the same transform takes about three times as long.
struct TMatrixShaper {
  // Linear levels are indexes into `Out`: 0 is black, kSteps full intensity.
  static constexpr int kSteps = 16384;
  // The table rows carry 4 more bits of fraction, dropped after the sum.
  static constexpr int kFraction = 4;
  // In[c][v]: what level v of the source channel c (blue, green, red: the
  // layout of the working image) adds to the linear blue, green and red of
  // the output (the fourth lane is unused); the rounding of the index sits
  // in the rows of channel 0.
  alignas(16) std::int32_t In[3][256][4] = {};
  std::uint8_t Out[kSteps + 1] = {};

  void Convert(std::uint8_t* p, std::size_t n) const;
};

// One Little CMS transform to sRGB (blue, green, red), shared by every
// thread: transforms made without the one-pixel cache are safe to run
// concurrently. `Lut` stands in for gray profiles: a gray value maps to the
// same level on every channel.
struct TCachedTransform {
  cmsHTRANSFORM Handle = nullptr;
  bool Identity = false;             // equivalent to sRGB: the pixels stay as they are
  std::vector<std::uint8_t> Lut;     // 256 entries for gray profiles, else empty
  std::unique_ptr<TMatrixShaper> Fast;  // set when the profile is a matrix-shaper one

  TCachedTransform() = default;
  TCachedTransform(const TCachedTransform&) = delete;
  TCachedTransform& operator=(const TCachedTransform&) = delete;
  ~TCachedTransform() {
    if (Handle) cmsDeleteTransform(Handle);
  }
  bool Usable() const { return Handle || Identity || !Lut.empty(); }
};

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The header checks Little CMS would make, done before it sees the bytes:
// the size the profile declares fits the bytes given, the signature is
// there and the tag table fits.
bool PlausibleProfile(std::span<const std::uint8_t> icc) {
  if (icc.size() < kMinIccSize || icc.size() > kMaxIccSize) return false;
  const std::uint32_t declared = Be32(icc.data());
  if (declared < kMinIccSize || declared > icc.size()) return false;
  if (std::memcmp(icc.data() + 36, "acsp", 4) != 0) return false;
  const std::uint64_t tags = Be32(icc.data() + 128);
  return tags * 12 <= declared - 132;
}

void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// Little CMS's own sRGB profile, marked as a version 2 profile like the sRGB
// files most programs use: with a version 4 output profile the perceptual
// intent also maps the black point of version 2 input profiles (nearly all
// CMYK ones), and conversions would come out visibly lighter in the shadows
// and less saturated than other programs make them.
cmsHPROFILE CreateSrgb(cmsContext context) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context);
  if (srgb) cmsSetProfileVersion(srgb, 2.1);
  return srgb;
}

// Two independent 64-bit hashes of the profile bytes and its size: two
// different profiles giving the same key is not a practical concern.
struct TKey {
  std::uint64_t Fnv = 0;
  std::uint64_t Mix = 0;
  std::size_t Size = 0;
  cmsUInt32Number Format = 0;
  auto operator<=>(const TKey&) const = default;
};

TKey KeyOf(std::span<const std::uint8_t> icc, cmsUInt32Number format) {
  TKey k;
  k.Fnv = 1469598103934665603ull;
  k.Mix = 0x9E3779B97F4A7C15ull;
  for (std::uint8_t b : icc) {
    k.Fnv = (k.Fnv ^ b) * 1099511628211ull;
    k.Mix = (k.Mix + b) * 0xBF58476D1CE4E5B9ull;
    k.Mix ^= k.Mix >> 29;
  }
  k.Size = icc.size();
  k.Format = format;
  return k;
}

cmsColorSpaceSignature SpaceOfFormat(cmsUInt32Number format) {
  switch (T_COLORSPACE(format)) {
    case PT_GRAY: return cmsSigGrayData;
    case PT_CMYK: return cmsSigCmykData;
    default: return cmsSigRgbData;
  }
}

// Transforms of recently seen profiles, keyed by their bytes and the input
// layout. Bounded: past kMaxEntries the least recently used one goes (a
// thread still converting with it keeps it alive through its shared_ptr).
class TTransformCache {
 public:
  static TTransformCache& Instance() {
    static TTransformCache cache;
    return cache;
  }

  std::shared_ptr<const TCachedTransform> Get(std::span<const std::uint8_t> icc, cmsUInt32Number format) {
    const TKey key = KeyOf(icc, format);
    std::lock_guard lock(mutex_);
    ++clock_;
    if (auto it = entries_.find(key); it != entries_.end()) {
      it->second.LastUse = clock_;
      return it->second.Transform;
    }
    auto made = Make(icc, format);
    if (entries_.size() >= kMaxEntries) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const auto& a, const auto& b) { return a.second.LastUse < b.second.LastUse; });
      entries_.erase(oldest);
    }
    entries_.emplace(key, TEntry{made, clock_});
    return made;
  }

  ~TTransformCache() {
    entries_.clear();
    cmsDeleteContext(context_);
  }

 private:
  static constexpr std::size_t kMaxEntries = 16;
  struct TEntry {
    std::shared_ptr<const TCachedTransform> Transform;
    std::uint64_t LastUse = 0;
  };

  TTransformCache() : context_(cmsCreateContext(nullptr, nullptr)) {
    cmsSetLogErrorHandlerTHR(context_, IgnoreLcmsError);
  }

  std::shared_ptr<const TCachedTransform> Make(std::span<const std::uint8_t> icc, cmsUInt32Number format) {
    auto t = std::make_shared<TCachedTransform>();
    if (!PlausibleProfile(icc)) return t;
    cmsHPROFILE in = cmsOpenProfileFromMemTHR(context_, icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (!in) return t;
    const cmsProfileClassSignature cls = cmsGetDeviceClass(in);
    const bool usableClass = cls == cmsSigInputClass || cls == cmsSigDisplayClass || cls == cmsSigOutputClass ||
                             cls == cmsSigColorSpaceClass;
    if (usableClass && cmsGetColorSpace(in) == SpaceOfFormat(format)) {
      cmsHPROFILE srgb = CreateSrgb(context_);
      if (srgb) {
        t->Handle = cmsCreateTransformTHR(context_, in, format, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
      }
    }
    if (t->Handle && T_COLORSPACE(format) == PT_GRAY) MakeGrayLut(*t);
    if (t->Handle && T_COLORSPACE(format) == PT_RGB) DetectIdentity(*t);
    if (t->Handle && format == TYPE_BGR_8) t->Fast = MakeMatrixShaper(in, t->Handle);
    cmsCloseProfile(in);
    return t;
  }

  // The tables of a matrix-shaper profile, taken from Little CMS itself: a
  // transform in floating point to sRGB with a linear tone curve gives M x
  // decode(pixel) unclipped, and since that is linear in the decoded
  // channels, the pixel (r, g, b) gives the sum of what (r, 0, 0), (0, g, 0)
  // and (0, 0, b) give, less twice what black gives. Null when the profile
  // also has tables for the intent (Little CMS would use those), or when
  // the tables stray from `exact` by more than one level anywhere on a grid.
  std::unique_ptr<TMatrixShaper> MakeMatrixShaper(cmsHPROFILE in, cmsHTRANSFORM exact) {
    if (!cmsIsMatrixShaper(in) || cmsIsCLUT(in, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT)) return nullptr;
    cmsHPROFILE linear = CreateSrgb(context_);
    if (!linear) return nullptr;
    auto* srgbCurve = static_cast<cmsToneCurve*>(cmsReadTag(linear, cmsSigRedTRCTag));
    cmsToneCurve* encode = srgbCurve ? cmsReverseToneCurve(srgbCurve) : nullptr;
    cmsToneCurve* one = cmsBuildGamma(context_, 1.0);
    cmsHTRANSFORM probe = nullptr;
    if (encode && one && cmsWriteTag(linear, cmsSigRedTRCTag, one) && cmsWriteTag(linear, cmsSigGreenTRCTag, one) &&
        cmsWriteTag(linear, cmsSigBlueTRCTag, one))
      probe = cmsCreateTransformTHR(context_, in, TYPE_RGB_DBL, linear, TYPE_RGB_DBL, INTENT_PERCEPTUAL,
                                    cmsFLAGS_NOCACHE);
    std::unique_ptr<TMatrixShaper> m;
    if (probe) {
      m = std::make_unique<TMatrixShaper>();
      // rgb[v][c]: the source level v on channel c (red, green, blue) alone;
      // lin: what the probe makes of it, in the same order.
      std::vector<double> rgb(256 * 3 * 3 + 3, 0.0), lin(rgb.size());
      for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) rgb[std::size_t(v * 9 + c * 3 + c)] = v / 255.0;
      cmsDoTransform(probe, rgb.data(), lin.data(), 256 * 3 + 1);
      const double* black = lin.data() + 256 * 9;
      constexpr double kScale = double(TMatrixShaper::kSteps << TMatrixShaper::kFraction);
      for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) {      // the source channel, red first
          std::int32_t* row = m->In[2 - c][v];
          for (int o = 0; o < 3; ++o) {    // the output channel, red first
            double x = lin[std::size_t(v * 9 + c * 3 + o)];
            if (c != 2) x -= black[o];     // black counted once, with blue
            x = std::clamp(x, -4.0, 4.0);  // a few times full scale: no sum can overflow
            row[2 - o] = static_cast<std::int32_t>(std::lround(x * kScale)) +
                         (c == 2 ? 1 << (TMatrixShaper::kFraction - 1) : 0);
          }
        }
      for (int i = 0; i <= TMatrixShaper::kSteps; ++i) {
        const double level = cmsEvalToneCurveFloat(encode, float(i) / TMatrixShaper::kSteps) * 255.0;
        m->Out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(level), 0l, 255l));
      }
      if (!AgreesWith(*m, exact)) m.reset();
      cmsDeleteTransform(probe);
    }
    if (one) cmsFreeToneCurve(one);
    if (encode) cmsFreeToneCurve(encode);
    cmsCloseProfile(linear);
    return m;
  }

  static void Grid(std::vector<std::uint8_t>& bgr) {
    static constexpr std::uint8_t kLevels[] = {0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 160, 192, 224, 254, 255};
    for (std::uint8_t b : kLevels)
      for (std::uint8_t g : kLevels)
        for (std::uint8_t r : kLevels) bgr.insert(bgr.end(), {b, g, r});
  }

  static bool AgreesWith(const TMatrixShaper& m, cmsHTRANSFORM exact) {
    std::vector<std::uint8_t> in;
    Grid(in);
    std::vector<std::uint8_t> expected(in.size()), fast = in;
    cmsDoTransform(exact, in.data(), expected.data(), static_cast<cmsUInt32Number>(in.size() / 3));
    m.Convert(fast.data(), fast.size() / 3);
    for (std::size_t i = 0; i < in.size(); ++i)
      if (std::abs(int(fast[i]) - int(expected[i])) > 1) return false;
    return true;
  }

  // Gray profiles become a table of 256 levels, applied to each channel.
  static void MakeGrayLut(TCachedTransform& t) {
    std::uint8_t gray[256 * 3] = {};  // the layout of the working image: the level first
    std::uint8_t bgr[256 * 3];
    for (int i = 0; i < 256; ++i) gray[i * 3] = static_cast<std::uint8_t>(i);
    cmsDoTransform(t.Handle, gray, bgr, 256);
    t.Lut.resize(256);
    bool identity = true;
    for (int i = 0; i < 256; ++i) {
      t.Lut[std::size_t(i)] = bgr[i * 3 + 1];
      identity = identity && std::abs(int(t.Lut[std::size_t(i)]) - i) <= 1;
    }
    cmsDeleteTransform(t.Handle);
    t.Handle = nullptr;
    if (identity) {
      t.Lut.clear();
      t.Identity = true;
    }
  }

  // A profile that moves no sample of a grid (denser in the shadows, where
  // tone curves differ most) by more than one level is taken as sRGB: its
  // pixels are left as they are instead of going through the transform.
  static void DetectIdentity(TCachedTransform& t) {
    static constexpr std::uint8_t kLevels[] = {0, 2, 4, 8, 12, 16, 24, 32, 48, 64, 96, 128, 160, 192, 224, 255};
    constexpr std::size_t n = std::size(kLevels);
    std::vector<std::uint8_t> in, out(n * n * n * 3);
    in.reserve(out.size());
    for (std::uint8_t b : kLevels)
      for (std::uint8_t g : kLevels)
        for (std::uint8_t r : kLevels) in.insert(in.end(), {b, g, r});
    cmsDoTransform(t.Handle, in.data(), out.data(), static_cast<cmsUInt32Number>(n * n * n));
    for (std::size_t i = 0; i < in.size(); ++i)
      if (std::abs(int(in[i]) - int(out[i])) > 1) return;
    cmsDeleteTransform(t.Handle);
    t.Handle = nullptr;
    t.Identity = true;
  }

  std::mutex mutex_;
  cmsContext context_;
  std::map<TKey, TEntry> entries_;
  std::uint64_t clock_ = 0;
};

// The gray layout of a 24-bit working image: the first byte of each pixel,
// the other two skipped.
constexpr cmsUInt32Number kGrayIn24 = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

// The standard CMYK profile, read once; empty when it is not installed.
const std::vector<std::uint8_t>& StandardCmykProfile() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b;
    std::ifstream file(StandardCmykProfilePath(), std::ios::binary);
    if (!file) return b;
    b.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (b.size() > kMaxIccSize) b.clear();
    return b;
  }();
  return bytes;
}

}  // namespace

void TMatrixShaper::Convert(std::uint8_t* p, std::size_t n) const {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi16(kSteps);
  auto row = [this](int c, std::uint8_t v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(In[c][v])); };
  // Two pixels at a time: both sums go to 16 bits in one register and are
  // clamped there; all six bytes are read before any is written.
  for (; i + 2 <= n; i += 2, p += 6) {
    const __m128i a = _mm_add_epi32(_mm_add_epi32(row(0, p[0]), row(1, p[1])), row(2, p[2]));
    const __m128i b = _mm_add_epi32(_mm_add_epi32(row(0, p[3]), row(1, p[4])), row(2, p[5]));
    __m128i w = _mm_packs_epi32(_mm_srai_epi32(a, kFraction), _mm_srai_epi32(b, kFraction));
    w = _mm_min_epi16(_mm_max_epi16(w, zero), top);
    p[0] = Out[_mm_extract_epi16(w, 0)];
    p[1] = Out[_mm_extract_epi16(w, 1)];
    p[2] = Out[_mm_extract_epi16(w, 2)];
    p[3] = Out[_mm_extract_epi16(w, 4)];
    p[4] = Out[_mm_extract_epi16(w, 5)];
    p[5] = Out[_mm_extract_epi16(w, 6)];
  }
#endif
  for (; i < n; ++i, p += 3) {
    std::int32_t lin[3];
    for (int o = 0; o < 3; ++o)
      lin[o] = std::clamp((In[0][p[0]][o] + In[1][p[1]][o] + In[2][p[2]][o]) >> kFraction, 0, kSteps);
    for (int o = 0; o < 3; ++o) p[o] = Out[lin[o]];
  }
}

TIccSpace IccColorSpace(std::span<const std::uint8_t> icc) {
  if (icc.size() < kMinIccSize || icc.size() > kMaxIccSize) return TIccSpace::Other;
  if (std::memcmp(icc.data() + 36, "acsp", 4) != 0) return TIccSpace::Other;
  const std::uint8_t* s = icc.data() + 16;
  if (std::memcmp(s, "RGB ", 4) == 0) return TIccSpace::Rgb;
  if (std::memcmp(s, "GRAY", 4) == 0) return TIccSpace::Gray;
  if (std::memcmp(s, "CMYK", 4) == 0) return TIccSpace::Cmyk;
  return TIccSpace::Other;
}

TRowsToSrgb::TRowsToSrgb(std::span<const std::uint8_t> icc) {
  const TIccSpace space = IccColorSpace(icc);
  if (space != TIccSpace::Rgb && space != TIccSpace::Gray) return;
  auto t = TTransformCache::Instance().Get(icc, space == TIccSpace::Gray ? kGrayIn24 : TYPE_BGR_8);
  if (t->Usable()) transform_ = std::move(t);
}

TRowsToSrgb::~TRowsToSrgb() = default;

bool TRowsToSrgb::Tabulated() const { return transform_ && transform_->Fast; }

void TRowsToSrgb::Rows(TWorkBitmap& image, int first, int count) const {
  if (!transform_ || transform_->Identity || image.PixelFormat() != pf24Bit) return;
  first = std::max(first, 0);
  const int end = std::min(first + std::max(count, 0), image.Height());
  if (first >= end) return;
  const std::size_t w = std::size_t(image.Width());
  const TCachedTransform& t = *transform_;
  if (!t.Lut.empty()) {
    const std::uint8_t* lut = t.Lut.data();
    for (int y = first; y < end; ++y) {
      std::uint8_t* row = image.Row(y);
      for (std::size_t i = 0; i < w * 3; ++i) row[i] = lut[row[i]];
    }
  } else if (t.Fast) {
    for (int y = first; y < end; ++y) t.Fast->Convert(image.Row(y), w);
  } else {
    // Input and output share the buffer: the layouts have the same size,
    // which Little CMS allows.
    const auto stride = static_cast<cmsUInt32Number>(image.RowBytes());
    cmsDoTransformLineStride(t.Handle, image.Row(first), image.Row(first), static_cast<cmsUInt32Number>(w),
                             static_cast<cmsUInt32Number>(end - first), stride, stride, 0, 0);
  }
}

bool ConvertToSrgb(TWorkBitmap& image, std::span<const std::uint8_t> icc) {
  if (image.PixelFormat() != pf24Bit) return false;
  const TRowsToSrgb convert(icc);
  if (!convert.Usable()) return false;
  convert.Rows(image, 0, image.Height());
  return true;
}

void ApplyColorProfile(TWorkBitmap& image, TPictureMetadata& metadata, int mode) {
  if (metadata.Icc.empty()) return;
  const TIccSpace space = IccColorSpace(metadata.Icc);
  const bool describesImage = space == TIccSpace::Rgb || space == TIccSpace::Gray;
  if (mode == cpmKeep && describesImage) return;
  if (mode == cpmConvertToSrgb && describesImage) ConvertToSrgb(image, metadata.Icc);
  metadata.Icc.clear();
}

const char* StandardCmykProfilePath() { return "/usr/share/color/icc/ghostscript/default_cmyk.icc"; }

TCmykToBgr::TCmykToBgr(std::span<const std::uint8_t> icc, bool inverted) : inverted_(inverted) {
  const cmsUInt32Number format = inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
  if (IccColorSpace(icc) == TIccSpace::Cmyk) {
    auto t = TTransformCache::Instance().Get(icc, format);
    if (t->Handle) transform_ = std::move(t);
  }
  if (!transform_ && !StandardCmykProfile().empty()) {
    auto t = TTransformCache::Instance().Get(StandardCmykProfile(), format);
    if (t->Handle) transform_ = std::move(t);
  }
}

TCmykToBgr::~TCmykToBgr() = default;

void TCmykToBgr::Row(const std::uint8_t* cmyk, std::uint8_t* bgr, std::size_t width) const {
  if (transform_) {
    cmsDoTransform(transform_->Handle, cmyk, bgr, static_cast<cmsUInt32Number>(width));
    return;
  }
  // Without a profile: each channel is what its ink and the black leave of
  // the paper.
  for (std::size_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], ye = cmyk[2], k = cmyk[3];
    if (!inverted_) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
    bgr[0] = static_cast<std::uint8_t>(ye * k / 255);
    bgr[1] = static_cast<std::uint8_t>(m * k / 255);
    bgr[2] = static_cast<std::uint8_t>(c * k / 255);
  }
}

TBgrToCmyk::TBgrToCmyk() {
  static void* const shared = []() -> void* {
    const std::vector<std::uint8_t>& cmyk = StandardCmykProfile();
    if (cmyk.empty()) return nullptr;
    cmsHPROFILE out = cmsOpenProfileFromMem(cmyk.data(), static_cast<cmsUInt32Number>(cmyk.size()));
    cmsHPROFILE srgb = CreateSrgb(nullptr);
    cmsHTRANSFORM t = nullptr;
    if (out && srgb && cmsGetColorSpace(out) == cmsSigCmykData)
      t = cmsCreateTransform(srgb, TYPE_BGR_8, out, TYPE_CMYK_8_REV, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (out) cmsCloseProfile(out);
    if (srgb) cmsCloseProfile(srgb);
    return t;  // kept for the life of the program
  }();
  transform_ = shared;
}

void TBgrToCmyk::Row(const std::uint8_t* bgr, std::uint8_t* cmyk, std::size_t width) const {
  if (transform_) {
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), bgr, cmyk, static_cast<cmsUInt32Number>(width));
    return;
  }
  for (std::size_t x = 0; x < width; ++x, bgr += 3) {
    const unsigned r = bgr[2], g = bgr[1], b = bgr[0];
    unsigned k = std::max({r, g, b});
    if (k == 0) k = 1;
    *cmyk++ = static_cast<std::uint8_t>(r * 255 / k);
    *cmyk++ = static_cast<std::uint8_t>(g * 255 / k);
    *cmyk++ = static_cast<std::uint8_t>(b * 255 / k);
    *cmyk++ = static_cast<std::uint8_t>(k);
  }
}

bool IsJpegIccSegment(std::span<const std::uint8_t> app2) {
  static constexpr char kTag[] = "ICC_PROFILE";  // followed by a NUL
  return app2.size() >= 14 && std::memcmp(app2.data(), kTag, sizeof kTag) == 0;
}

std::vector<std::uint8_t> AssembleJpegIcc(std::span<const std::span<const std::uint8_t>> app2) {
  // Each piece: "ICC_PROFILE\0", its number (from 1), the number of pieces,
  // then its bytes. A set with a missing, repeated or out-of-range number,
  // or with disagreeing counts, is not used.
  std::vector<std::span<const std::uint8_t>> pieces;
  std::size_t total = 0;
  for (std::span<const std::uint8_t> seg : app2) {
    if (!IsJpegIccSegment(seg)) continue;
    const unsigned number = seg[12], count = seg[13];
    if (count == 0 || number == 0 || number > count) return {};
    if (pieces.empty()) pieces.resize(count);
    if (pieces.size() != count || !pieces[number - 1].empty()) return {};
    pieces[number - 1] = seg.subspan(14);
    total += pieces[number - 1].size();
    if (pieces[number - 1].empty() || total > kMaxIccSize) return {};
  }
  std::vector<std::uint8_t> icc;
  if (pieces.empty()) return icc;
  for (const auto& p : pieces)
    if (p.empty()) return {};
  icc.reserve(total);
  for (const auto& p : pieces) icc.insert(icc.end(), p.begin(), p.end());
  return icc;
}

}  // namespace pictaro
