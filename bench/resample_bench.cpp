// Resample and ConvertTo kernels, and a plain copy of the same source as
// the memory-bandwidth floor. Run: build/bench/resample_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "imaging/color_reduce.h"
#include "imaging/image_component.h"
#include "imaging/resample.h"

namespace pictaro {
namespace {

#ifndef PICTARO_BENCH_CORPUS
#define PICTARO_BENCH_CORPUS "../shared/corpus"
#endif

// A photo when the corpus is there (the arithmetic does not depend on the
// content, the cache behaviour a little), else a synthetic gradient.
TWorkBitmap Source(int w, int h) {
  TImageComponent c;
  try {
    c.LoadFromFile(std::string(PICTARO_BENCH_CORPUS) + "/photos/Kleiber_by_Lukas_Baubkus.jpg");
  } catch (...) {
  }
  if (c.Aborting() || c.Bitmap().Empty()) {
    c.Bitmap().Allocate(w, h, pf24Bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) c.Bitmap().SetPixel(x, y, MakeRGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)));
    return c.Bitmap();
  }
  c.Proc().Resample(w, h, rfBell);
  return c.Bitmap();
}

const TWorkBitmap& Big() {
  static const TWorkBitmap image = Source(6000, 4000);
  return image;
}

void BM_ResampleBellDown(benchmark::State& state) {
  const TWorkBitmap& src = Big();
  for (auto _ : state) {
    TWorkBitmap img = src;
    TAlphaMask alpha;
    Resample(img, alpha, 640, 427, rfBell);
    benchmark::DoNotOptimize(img.Bits());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(src.RowBytes()) * src.Height());
}
BENCHMARK(BM_ResampleBellDown)->Unit(benchmark::kMillisecond);

// The same source copied once, as the floor any resample of it must pay.
void BM_CopyFloor(benchmark::State& state) {
  const TWorkBitmap& src = Big();
  for (auto _ : state) {
    TWorkBitmap img = src;
    benchmark::DoNotOptimize(img.Bits());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(src.RowBytes()) * src.Height());
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);

void BM_ResampleBellUp(benchmark::State& state) {
  static const TWorkBitmap src = Source(640, 480);
  for (auto _ : state) {
    TWorkBitmap img = src;
    TAlphaMask alpha;
    Resample(img, alpha, 1920, 1440, rfBell);
    benchmark::DoNotOptimize(img.Bits());
  }
}
BENCHMARK(BM_ResampleBellUp)->Unit(benchmark::kMillisecond);

void BM_ConvertTo256(benchmark::State& state) {
  static const TWorkBitmap src = Source(2000, 1500);
  for (auto _ : state) {
    TWorkBitmap img = src;
    ConvertTo(img, 256, false);
    benchmark::DoNotOptimize(img.Bits());
  }
}
BENCHMARK(BM_ConvertTo256)->Unit(benchmark::kMillisecond);

void BM_ConvertTo16(benchmark::State& state) {
  static const TWorkBitmap src = Source(2000, 1500);
  for (auto _ : state) {
    TWorkBitmap img = src;
    ConvertTo(img, 16, false);
    benchmark::DoNotOptimize(img.Bits());
  }
}
BENCHMARK(BM_ConvertTo16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pictaro

BENCHMARK_MAIN();
