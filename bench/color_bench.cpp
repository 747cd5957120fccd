// Conversion of a photo's pixels from Adobe RGB to sRGB: through the
// program's tables for matrix-shaper profiles (with the tables of channel
// pairs and with the 512-bit arithmetic where the processor has them, and
// with the 128-bit one), and through Little CMS's own
// 8-bit transform of the same profile for comparison. The pixels (16 rows of
// 1000, a band of rows as the JPEG reader converts them) stay in the cache,
// so this is the arithmetic alone. Run: build/bench/color_bench
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/color_profile.h"
#include "imaging/image_component.h"

namespace pictaro {
namespace {

#ifndef PICTARO_BENCH_CORPUS
#define PICTARO_BENCH_CORPUS "../shared/corpus"
#endif

constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

std::vector<std::uint8_t> Profile() {
  std::ifstream f(kAdobe, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// 16 rows of a photo, 1000 pixels each: the size of one batch of decoded rows.
TWorkBitmap Band() {
  TImageComponent c;
  try {
    c.LoadFromFile(std::string(PICTARO_BENCH_CORPUS) + "/photos/Kleiber_by_Lukas_Baubkus.jpg");
  } catch (...) {
  }
  if (c.Aborting() || c.Bitmap().Empty()) {
    c.Bitmap().Allocate(1000, 16, pf24Bit);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 1000; ++x) c.Bitmap().SetPixel(x, y, MakeRGB(std::uint8_t(x), std::uint8_t(y * 16), std::uint8_t(x ^ y)));
    return c.Bitmap();
  }
  c.Proc().Resample(1000, 16, rfBell);
  return c.Bitmap();
}

void BM_SrgbTables(benchmark::State& state) {
  const std::vector<std::uint8_t> icc = Profile();
  const TWorkBitmap band = Band();
  TWorkBitmap img = band;
  const TRowsToSrgb convert(icc);
  if (!convert.Tabulated()) state.SkipWithError("the profile is not tabulated");
  for (auto _ : state) {
    img = band;
    convert.Rows(img, 0, img.Height());
    benchmark::DoNotOptimize(img.Bits());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(img.Width()) * img.Height());
}
BENCHMARK(BM_SrgbTables);

// The same profile through the 512-bit tone curves, matrix and sRGB curve,
// as profiles that mix all three channels into an output channel (Display
// P3, ProPhoto) convert; Adobe RGB itself goes through its tables of channel
// pairs above.
void BM_SrgbTablesWide(benchmark::State& state) {
  SetColorKernel(TColorKernel::Wide);
  BM_SrgbTables(state);
  SetColorKernel(TColorKernel::Best);
}
BENCHMARK(BM_SrgbTablesWide);

// The same tables through the 128-bit arithmetic, which processors without
// AVX-512 use (on those, the same figure as above).
void BM_SrgbTablesNarrow(benchmark::State& state) {
  SetColorKernel(TColorKernel::Narrow);
  BM_SrgbTables(state);
  SetColorKernel(TColorKernel::Best);
}
BENCHMARK(BM_SrgbTablesNarrow);

void BM_SrgbLittleCms(benchmark::State& state) {
  const std::vector<std::uint8_t> icc = Profile();
  const TWorkBitmap band = Band();
  TWorkBitmap img = band;
  cmsHPROFILE in = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsSetProfileVersion(srgb, 2.1);
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  const auto stride = cmsUInt32Number(img.RowBytes());
  for (auto _ : state) {
    img = band;
    cmsDoTransformLineStride(t, img.Bits(), img.Bits(), cmsUInt32Number(img.Width()), cmsUInt32Number(img.Height()),
                             stride, stride, 0, 0);
    benchmark::DoNotOptimize(img.Bits());
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(in);
  state.SetItemsProcessed(state.iterations() * std::int64_t(img.Width()) * img.Height());
}
BENCHMARK(BM_SrgbLittleCms);

// The copy of the band each timing above includes.
void BM_BandCopy(benchmark::State& state) {
  const TWorkBitmap band = Band();
  TWorkBitmap img = band;
  for (auto _ : state) {
    img = band;
    benchmark::DoNotOptimize(img.Bits());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(img.Width()) * img.Height());
}
BENCHMARK(BM_BandCopy);

}  // namespace
}  // namespace pictaro

BENCHMARK_MAIN();
