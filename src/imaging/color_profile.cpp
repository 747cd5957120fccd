#include "imaging/color_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PICTARO_WIDE_COLOR 1
#else
#define PICTARO_WIDE_COLOR 0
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
  // Three more entries repeat the last, so four bytes can be read at any level.
  std::uint8_t Out[kSteps + 4] = {};

  // The same conversion split apart for processors with 512-bit vectors and
  // byte permutes: each channel's tone curve as 256 16-bit levels (1.0 =
  // 32767) in a table of low and one of high bytes, held in registers; the
  // matrix in 16-bit coefficients (Coef[o][c], 1.0 = 4096); the linear black
  // plus the rounding of the final shift (BlackTerm, in the units of the
  // sum: 1.0 = 2^27); and the sRGB curve looked up in Out.
  alignas(64) std::uint8_t LinLow[3][256] = {};
  alignas(64) std::uint8_t LinHigh[3][256] = {};
  std::int16_t Coef[3][3] = {};
  std::int16_t BlackTerm[3] = {};
  // Out again over every index the sums can reach, so no index needs
  // clamping: OutWide[OutWideZero + i] is Out[i] for i in 0 ... kSteps, its
  // first or last entry beyond them.
  std::vector<std::uint8_t> OutWide;
  int OutWideZero = 0;
  bool Wide = false;  // use the split tables (set once they agree with Little CMS)

  // Where every output channel depends on at most two source channels (a
  // profile whose red or blue primary is sRGB's, as Adobe RGB's both are,
  // has zeros in the matrix), the whole conversion of an output channel is
  // one table of those two channels' levels: one lookup a pixel and channel
  // and no arithmetic. An output channel that depends on its own source
  // channel alone is a table of 256 levels, held in registers.
  struct TPairs {
    int A[3] = {}, B[3] = {};  // the source channels of each output channel's table
    int LutChannel = -1;       // the output channel looked up in Lut, or -1
    alignas(64) std::uint8_t Lut[256] = {};
    // Table[o][4 + a + 256 b]: output channel o for level a of channel A[o]
    // and level b of channel B[o]; four spare bytes at each end, so 32-bit
    // reads can put the level in any byte.
    std::vector<std::uint8_t> Table[3];
    // Byte positions for the 512-bit arithmetic: Pick[o][k] takes the two
    // levels of pixel 16k + j into 32-bit entry j (from the first and second
    // input register for k < 2, else from the second and third); Pack[r]
    // puts output register r together from blocks r and r + 1; Channel[r][c]
    // marks the bytes of channel c in output register r.
    alignas(64) std::uint8_t Pick[3][4][64] = {};
    alignas(64) std::uint8_t Pack[3][64] = {};
    std::uint64_t Channel[3][3] = {};
  };
  std::unique_ptr<TPairs> Pairs;  // set once they agree with Little CMS

  void Convert(std::uint8_t* p, std::size_t n) const;
  void ConvertWith(TColorKernel kernel, std::uint8_t* p, std::size_t n) const;
  // Fills LinLow, LinHigh, Coef, BlackTerm and OutWide from In and Out;
  // false when the profile does not fit their ranges.
  bool SplitTables();
  // Fills Pairs from In and Out; false when some output channel depends on
  // all three source channels.
  bool MakePairs();
  static bool WideAvailable();

 private:
  void ConvertNarrow(std::uint8_t* p, std::size_t n) const;
  void ConvertWide(std::uint8_t* p, std::size_t n) const;
  void ConvertPairs(std::uint8_t* p, std::size_t n) const;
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
      std::fill(std::begin(m->Out) + TMatrixShaper::kSteps + 1, std::end(m->Out), m->Out[TMatrixShaper::kSteps]);
      // The split tables where the processor has the instructions for them,
      // kept only when they meet the same bound as the folded ones.
      m->Wide = TMatrixShaper::WideAvailable() && m->SplitTables();
      if (m->Wide && !AgreesWith(*m, exact, TColorKernel::Wide)) m->Wide = false;
      if (m->Wide && m->MakePairs() && !AgreesWith(*m, exact, TColorKernel::Best)) m->Pairs.reset();
      if (!m->Wide && !AgreesWith(*m, exact, TColorKernel::Narrow)) m.reset();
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

  static bool AgreesWith(const TMatrixShaper& m, cmsHTRANSFORM exact, TColorKernel kernel) {
    std::vector<std::uint8_t> in;
    Grid(in);
    std::vector<std::uint8_t> expected(in.size()), fast = in;
    cmsDoTransform(exact, in.data(), expected.data(), static_cast<cmsUInt32Number>(in.size() / 3));
    m.ConvertWith(kernel, fast.data(), fast.size() / 3);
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

namespace {
std::atomic<TColorKernel> gKernel{TColorKernel::Best};
}  // namespace

void SetColorKernel(TColorKernel kernel) { gKernel.store(kernel); }

bool WideColorKernelInUse() { return TMatrixShaper::WideAvailable() && gKernel.load() != TColorKernel::Narrow; }

void TMatrixShaper::Convert(std::uint8_t* p, std::size_t n) const {
  ConvertWith(gKernel.load(std::memory_order_relaxed), p, n);
}

void TMatrixShaper::ConvertWith(TColorKernel kernel, std::uint8_t* p, std::size_t n) const {
  if (Pairs && kernel == TColorKernel::Best) {
    ConvertPairs(p, n);
  } else if (Wide && kernel != TColorKernel::Narrow) {
    ConvertWide(p, n);
  } else {
    ConvertNarrow(p, n);
  }
}

// A source channel counts for an output channel when it moves the sum by
// more than half an index step at some level; the others are taken at
// their level 0 (where the rows of channel 0 also hold black and the
// rounding). The tables hold exactly what the 128-bit arithmetic gives with
// those channels at 0; Little CMS has the last word (AgreesWith).
bool TMatrixShaper::MakePairs() {
  constexpr std::int32_t kNegligible = (1 << kFraction) / 2;
  auto pairs = std::make_unique<TPairs>();
  bool uses[3][3] = {};
  for (int o = 0; o < 3; ++o) {
    int count = 0, first = -1, second = -1;
    for (int c = 0; c < 3; ++c) {
      std::int32_t spread = 0;
      for (int v = 0; v < 256; ++v) spread = std::max(spread, std::abs(In[c][v][o] - In[c][0][o]));
      if (spread <= kNegligible) continue;
      uses[o][c] = true;
      (first < 0 ? first : second) = c;
      if (++count > 2) return false;
    }
    if (count == 1 && first == o && pairs->LutChannel < 0) {
      pairs->LutChannel = o;
      continue;
    }
    pairs->A[o] = first < 0 ? 0 : first;
    pairs->B[o] = second < 0 ? (pairs->A[o] + 1) % 3 : second;
    uses[o][pairs->A[o]] = uses[o][pairs->B[o]] = true;
  }
  // The sum with every channel of output o but `a` and `b` at level 0.
  auto level = [this, &uses](int o, const int(&v)[3]) {
    std::int32_t sum = 0;
    for (int c = 0; c < 3; ++c) sum += In[c][uses[o][c] ? v[c] : 0][o];
    return Out[std::clamp(sum >> kFraction, 0, kSteps)];
  };
  for (int o = 0; o < 3; ++o) {
    if (o == pairs->LutChannel) {
      for (int v = 0; v < 256; ++v) {
        int at[3] = {};
        at[o] = v;
        pairs->Lut[v] = level(o, at);
      }
      continue;
    }
    std::vector<std::uint8_t>& table = pairs->Table[o];
    table.assign(65536 + 8, 0);
    for (int b = 0; b < 256; ++b)
      for (int a = 0; a < 256; ++a) {
        int at[3] = {};
        at[pairs->A[o]] = a;
        at[pairs->B[o]] = b;
        table[std::size_t(4 + a + 256 * b)] = level(o, at);
      }
  }
  for (int o = 0; o < 3; ++o)
    for (int k = 0; k < 4; ++k) {
      const int base = k < 2 ? 0 : 64;
      for (int j = 0; j < 16; ++j) {
        const int pixel = 16 * k + j;
        pairs->Pick[o][k][4 * j] = static_cast<std::uint8_t>(3 * pixel + pairs->A[o] - base);
        pairs->Pick[o][k][4 * j + 1] = static_cast<std::uint8_t>(3 * pixel + pairs->B[o] - base);
      }
    }
  for (int r = 0; r < 3; ++r)
    for (int q = 0; q < 64; ++q) {
      const int at = 64 * r + q, pixel = at / 3, c = at % 3;
      pairs->Pack[r][q] = static_cast<std::uint8_t>((pixel / 16 - r) * 64 + 4 * (pixel % 16) + c);
      pairs->Channel[r][c] |= std::uint64_t(1) << q;
    }
  Pairs = std::move(pairs);
  return true;
}

// In[c][v][o] is column c of the matrix times the tone curve of channel c at
// level v, less its value at level 0 (black is counted in the rows of
// channel 0), in units of 2^-18. Each channel's column is its value at level
// 255, and the curve the share of it at each level, taken on the output
// channel where the column is largest.
bool TMatrixShaper::SplitTables() {
  constexpr double kUnit = double(kSteps << kFraction);  // In's 1.0
  double black[3] = {};
  for (int o = 0; o < 3; ++o)
    black[o] = (In[0][0][o] - (1 << (kFraction - 1))) + In[1][0][o] + In[2][0][o];
  for (int c = 0; c < 3; ++c) {
    double column[3];
    int largest = 0;
    for (int o = 0; o < 3; ++o) {
      column[o] = (In[c][255][o] - In[c][0][o]) / kUnit;
      if (std::abs(column[o]) > std::abs(column[largest])) largest = o;
      // Coefficients below 4 keep every sum of three products within 32 bits.
      if (std::abs(column[o]) >= 3.99) return false;
      Coef[o][c] = static_cast<std::int16_t>(std::lround(column[o] * 4096.0));
    }
    if (std::abs(column[largest]) < 1e-3) return false;
    for (int v = 0; v < 256; ++v) {
      const double share = (In[c][v][largest] - In[c][0][largest]) / kUnit / column[largest];
      if (share < -0.001 || share > 1.001) return false;
      const auto level = static_cast<std::uint16_t>(std::clamp(std::lround(share * 32767.0), 0l, 32767l));
      LinLow[c][v] = static_cast<std::uint8_t>(level & 0xFF);
      LinHigh[c][v] = static_cast<std::uint8_t>(level >> 8);
    }
  }
  // Black and the rounding of the final shift by 13, in units of 2^-27.
  for (int o = 0; o < 3; ++o) {
    const double b = black[o] / kUnit * double(1 << 27) + double(1 << 12);
    if (b < -32768.0 || b > 32767.0) return false;
    BlackTerm[o] = static_cast<std::int16_t>(std::lround(b));
  }
  // The lowest and highest index any pixel can give.
  std::int64_t lowest = 0, highest = kSteps;
  for (int o = 0; o < 3; ++o) {
    std::int64_t low = BlackTerm[o], high = BlackTerm[o];
    for (int c = 0; c < 3; ++c) (Coef[o][c] < 0 ? low : high) += std::int64_t(Coef[o][c]) * 32767;
    lowest = std::min(lowest, low >> 13);
    highest = std::max(highest, high >> 13);
  }
  if (lowest < -4 * kSteps || highest > 5 * kSteps) return false;
  OutWideZero = static_cast<int>(-lowest);
  OutWide.resize(std::size_t(highest - lowest + 4));
  for (std::size_t i = 0; i < OutWide.size(); ++i)
    OutWide[i] = Out[std::clamp<std::int64_t>(std::int64_t(i) + lowest, 0, kSteps)];
  return true;
}

#if PICTARO_WIDE_COLOR
// GCC's 512-bit intrinsics start their results from a deliberately
// undefined vector, which its own flow analysis then reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
bool TMatrixShaper::WideAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
}

namespace {

#define PICTARO_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The byte positions that spread a group of 64 pixels (192 bytes of blue,
// green, red in three registers) into one register per channel, and back.
struct TGroupIndexes {
  __m512i FromFirstTwo[3];  // channel c of pixel i: byte 3i + c of the first 128
  __m512i FromThird[3];     // ... or byte 3i + c - 128 of the third register
  __mmask64 InThird[3] = {};
  __m512i BlueGreen[3];     // output register j: bytes from blue (0-63) and green (64-127)
  __m512i Red[3];           // ... and from red
  __mmask64 IsRed[3] = {};
  // Byte 0 of each looked-up 32-bit entry, in pixel order: pixel P = 16L +
  // 8h + 4q + r sits in entry 4L + r of the lookup of half h, quarter q
  // (the order the 8-bit and 16-bit interleaves leave the pixels in).
  __m512i FirstBytes;
  __mmask64 SecondHalf = 0;

  PICTARO_WIDE_TARGET TGroupIndexes() {
    alignas(64) std::uint8_t a[64], b[64];
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 64; ++i) {
        const int at = 3 * i + c;
        a[i] = static_cast<std::uint8_t>(at & 127);
        b[i] = static_cast<std::uint8_t>(at & 63);
        if (at >= 128) InThird[c] |= __mmask64(1) << i;
      }
      FromFirstTwo[c] = _mm512_load_si512(a);
      FromThird[c] = _mm512_load_si512(b);
    }
    for (int j = 0; j < 3; ++j) {
      for (int q = 0; q < 64; ++q) {
        const int pixel = (64 * j + q) / 3, channel = (64 * j + q) % 3;
        a[q] = static_cast<std::uint8_t>(channel == 1 ? 64 + pixel : pixel);
        b[q] = static_cast<std::uint8_t>(pixel);
        if (channel == 2) IsRed[j] |= __mmask64(1) << q;
      }
      BlueGreen[j] = _mm512_load_si512(a);
      Red[j] = _mm512_load_si512(b);
    }
    for (int pixel = 0; pixel < 64; ++pixel) {
      const int lane = pixel / 16, h = pixel % 16 / 8, q = pixel % 8 / 4, r = pixel % 4;
      a[pixel] = static_cast<std::uint8_t>(64 * q + 4 * (4 * lane + r));
      if (h) SecondHalf |= __mmask64(1) << pixel;
    }
    FirstBytes = _mm512_load_si512(a);
  }
};

// Bytes of `count` (up to 192) as three masks of 64.
PICTARO_WIDE_TARGET inline __mmask64 PartMask(std::size_t count, int part) {
  const std::size_t from = std::size_t(part) * 64;
  if (count <= from) return 0;
  return count - from >= 64 ? ~__mmask64(0) : (__mmask64(1) << (count - from)) - 1;
}

// Part `part` of a group of 64 pixels (three parts of 64 bytes), `bytes`
// long: a whole group in plain loads and stores (a masked store that covers
// the start of the next group would hold up its loads), the last one in
// masked ones that touch only the pixels there are.
PICTARO_WIDE_TARGET inline __m512i LoadPart(const std::uint8_t* p, std::size_t bytes, int part) {
  return bytes == 192 ? _mm512_loadu_si512(p + 64 * part)
                      : _mm512_maskz_loadu_epi8(PartMask(bytes, part), p + 64 * part);
}
PICTARO_WIDE_TARGET inline void StorePart(std::uint8_t* p, std::size_t bytes, int part, __m512i v) {
  if (bytes == 192) {
    _mm512_storeu_si512(p + 64 * part, v);
  } else {
    _mm512_mask_storeu_epi8(p + 64 * part, PartMask(bytes, part), v);
  }
}

}  // namespace

// 64 pixels at a time. The samples are spread to one register per channel;
// each is looked up in its tone curve, whose 16-bit levels are held as a
// table of low bytes and one of high bytes in four registers each (byte
// permutes look up 128 entries at once; the top bit chooses the half); the
// two bytes are joined to 16-bit levels, multiplied by the matrix in pairs
// (blue with green, red with the black and rounding term), shifted to an
// index into OutWide, looked up sixteen at a time and put back in pixel
// order. The last group reads and writes only the pixels there are.
PICTARO_WIDE_TARGET void TMatrixShaper::ConvertWide(std::uint8_t* p, std::size_t n) const {
  static const TGroupIndexes ix;
  __m512i low[3][2], high[3][2], lowTop[3][2], highTop[3][2];
  for (int c = 0; c < 3; ++c)
    for (int t = 0; t < 2; ++t) {
      low[c][t] = _mm512_load_si512(LinLow[c] + 64 * t);
      lowTop[c][t] = _mm512_load_si512(LinLow[c] + 128 + 64 * t);
      high[c][t] = _mm512_load_si512(LinHigh[c] + 64 * t);
      highTop[c][t] = _mm512_load_si512(LinHigh[c] + 128 + 64 * t);
    }
  __m512i blueGreen[3], redTerm[3];
  for (int o = 0; o < 3; ++o) {
    blueGreen[o] = _mm512_set1_epi32(int(std::uint32_t(std::uint16_t(Coef[o][0])) |
                                         std::uint32_t(std::uint16_t(Coef[o][1])) << 16));
    redTerm[o] = _mm512_set1_epi32(int(std::uint32_t(std::uint16_t(Coef[o][2])) |
                                       std::uint32_t(std::uint16_t(BlackTerm[o])) << 16));
  }
  const __m512i one = _mm512_set1_epi16(1);
  const auto* out = reinterpret_cast<const int*>(OutWide.data() + OutWideZero);
  while (n > 0) {
    const std::size_t count = std::min<std::size_t>(n, 64), bytes = 3 * count;
    __m512i in[3];
    for (int k = 0; k < 3; ++k) in[k] = LoadPart(p, bytes, k);
    __m512i words[3][2];
    for (int c = 0; c < 3; ++c) {
      const __m512i v = _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(in[0], ix.FromFirstTwo[c], in[1]),
                                                     ix.InThird[c], ix.FromThird[c], in[2]);
      const __mmask64 upper = _mm512_movepi8_mask(v);
      const __m512i lo = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(low[c][0], v, low[c][1]),
                                                _mm512_permutex2var_epi8(lowTop[c][0], v, lowTop[c][1]));
      const __m512i hi = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(high[c][0], v, high[c][1]),
                                                _mm512_permutex2var_epi8(highTop[c][0], v, highTop[c][1]));
      words[c][0] = _mm512_unpacklo_epi8(lo, hi);
      words[c][1] = _mm512_unpackhi_epi8(lo, hi);
    }
    __m512i bg[2][2], r1[2][2];
    for (int h = 0; h < 2; ++h) {
      bg[h][0] = _mm512_unpacklo_epi16(words[0][h], words[1][h]);
      bg[h][1] = _mm512_unpackhi_epi16(words[0][h], words[1][h]);
      r1[h][0] = _mm512_unpacklo_epi16(words[2][h], one);
      r1[h][1] = _mm512_unpackhi_epi16(words[2][h], one);
    }
    __m512i result[3];
    for (int o = 0; o < 3; ++o) {
      __m512i found[2][2];
      for (int h = 0; h < 2; ++h)
        for (int q = 0; q < 2; ++q) {
          const __m512i sum =
              _mm512_add_epi32(_mm512_madd_epi16(bg[h][q], blueGreen[o]), _mm512_madd_epi16(r1[h][q], redTerm[o]));
          found[h][q] = _mm512_i32gather_epi32(_mm512_srai_epi32(sum, 13), out, 1);
        }
      result[o] = _mm512_mask_blend_epi8(ix.SecondHalf,
                                         _mm512_permutex2var_epi8(found[0][0], ix.FirstBytes, found[0][1]),
                                         _mm512_permutex2var_epi8(found[1][0], ix.FirstBytes, found[1][1]));
    }
    for (int j = 0; j < 3; ++j) {
      const __m512i bytesOut = _mm512_mask_permutexvar_epi8(
          _mm512_permutex2var_epi8(result[0], ix.BlueGreen[j], result[1]), ix.IsRed[j], ix.Red[j], result[2]);
      StorePart(p, bytes, j, bytesOut);
    }
    p += bytes;
    n -= count;
  }
}

// 64 pixels at a time: for each block of 16 and each output channel, one
// byte permute gathers the two source levels of every pixel into a 32-bit
// index and one gather looks the results up, each output channel's table
// read one byte earlier than the last so its result lands in its own byte;
// two blends join the channels and three permutes put the pixels back in
// order. A channel held as a 256-level table is looked up in registers from
// the input bytes and blended in. The last group reads and writes only the
// pixels there are.
PICTARO_WIDE_TARGET void TMatrixShaper::ConvertPairs(std::uint8_t* p, std::size_t n) const {
  const TPairs& pr = *Pairs;
  const __mmask64 pairBytes = 0x3333333333333333ull, byte1 = 0x2222222222222222ull, byte2 = 0x4444444444444444ull;
  const int* table[3];
  for (int o = 0; o < 3; ++o)
    table[o] = o == pr.LutChannel ? nullptr : reinterpret_cast<const int*>(pr.Table[o].data() + 4 - o);
  __m512i pick[3][4], pack[3], lut[4];
  for (int o = 0; o < 3; ++o)
    for (int k = 0; k < 4; ++k) pick[o][k] = _mm512_load_si512(pr.Pick[o][k]);
  for (int r = 0; r < 3; ++r) pack[r] = _mm512_load_si512(pr.Pack[r]);
  for (int i = 0; i < 4; ++i) lut[i] = _mm512_load_si512(pr.Lut + 64 * i);
  const int lutChannel = pr.LutChannel;
  while (n > 0) {
    const std::size_t count = std::min<std::size_t>(n, 64), bytes = 3 * count;
    __m512i in[3];
    for (int k = 0; k < 3; ++k) in[k] = LoadPart(p, bytes, k);
    __m512i joined[4];
    for (int k = 0; k < 4; ++k) {
      const __m512i first = k < 2 ? in[0] : in[1], second = k < 2 ? in[1] : in[2];
      __m512i found[3];
      for (int o = 0; o < 3; ++o) {
        if (o == lutChannel) {
          found[o] = _mm512_setzero_si512();
          continue;
        }
        const __m512i index = _mm512_maskz_permutex2var_epi8(pairBytes, first, pick[o][k], second);
        found[o] = _mm512_i32gather_epi32(index, table[o], 1);
      }
      joined[k] = _mm512_mask_blend_epi8(byte2, _mm512_mask_blend_epi8(byte1, found[0], found[1]), found[2]);
    }
    for (int r = 0; r < 3; ++r) {
      __m512i bytesOut = _mm512_permutex2var_epi8(joined[r], pack[r], joined[r + 1]);
      if (lutChannel >= 0) {
        const __mmask64 upper = _mm512_movepi8_mask(in[r]);
        const __m512i looked = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(lut[0], in[r], lut[1]),
                                                      _mm512_permutex2var_epi8(lut[2], in[r], lut[3]));
        bytesOut = _mm512_mask_blend_epi8(pr.Channel[r][lutChannel], bytesOut, looked);
      }
      StorePart(p, bytes, r, bytesOut);
    }
    p += bytes;
    n -= count;
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
bool TMatrixShaper::WideAvailable() { return false; }
void TMatrixShaper::ConvertWide(std::uint8_t* p, std::size_t n) const { ConvertNarrow(p, n); }
void TMatrixShaper::ConvertPairs(std::uint8_t* p, std::size_t n) const { ConvertNarrow(p, n); }
#endif

void TMatrixShaper::ConvertNarrow(std::uint8_t* p, std::size_t n) const {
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

bool TRowsToSrgb::PairTabulated() const { return Tabulated() && transform_->Fast->Pairs; }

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

void ApplyColorProfile(TWorkBitmap& image, TPictureMetadata& metadata, TColorProfileMode mode) {
  if (metadata.Icc.empty()) return;
  const TIccSpace space = IccColorSpace(metadata.Icc);
  const bool describesImage = space == TIccSpace::Rgb || space == TIccSpace::Gray;
  if (mode == TColorProfileMode::Keep && describesImage) return;
  if (mode == TColorProfileMode::ConvertToSrgb && describesImage) ConvertToSrgb(image, metadata.Icc);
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
