// GIF, BMP and PCX coding speed, and quarter-turn rotation.
//
//   formats_bench                         the LZW kernels (Google Benchmark)
//   formats_bench --decode FILE           loads FILE with the engine, as a whole process
//   formats_bench --convert IN OUT        loads IN and saves OUT by its extension
//
// bench/formats.sh times the two process modes against ImageMagick on the
// same files in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "imaging/formats/lzw_coders.h"
#include "imaging/image_component.h"
#include "imaging/rotate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Indices shaped like a dithered photo: runs and noise over `colors` values.
Bytes PhotoLikeIndices(std::size_t n, int colors) {
  std::mt19937 rng(1);
  Bytes b(n);
  int v = 0;
  for (auto& x : b) {
    if (rng() % 4 == 0) v = static_cast<int>(rng() % static_cast<unsigned>(colors));
    x = static_cast<std::uint8_t>(v);
  }
  return b;
}

constexpr int kW = 2000, kH = 1500;

void BM_LzwGifEncode(benchmark::State& state) {
  const Bytes indices = PhotoLikeIndices(kW * kH, 256);
  for (auto _ : state) {
    Bytes out;
    pictaro::kLzwCoders.EncodeGif(indices, kW, kH, 8, false, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(indices.size()));
}
BENCHMARK(BM_LzwGifEncode)->Unit(benchmark::kMillisecond);

void BM_LzwGifDecode(benchmark::State& state) {
  const Bytes indices = PhotoLikeIndices(kW * kH, 256);
  Bytes block;
  pictaro::kLzwCoders.EncodeGif(indices, kW, kH, 8, false, block);
  Bytes out(indices.size());
  for (auto _ : state) {
    std::size_t pos = 0;
    benchmark::DoNotOptimize(pictaro::kLzwCoders.DecodeGif(block, pos, kW, kH, false, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(indices.size()));
}
BENCHMARK(BM_LzwGifDecode)->Unit(benchmark::kMillisecond);

void BM_LzwTiffRoundTrip(benchmark::State& state) {
  const Bytes data = PhotoLikeIndices(kW * kH, 256);
  for (auto _ : state) {
    const Bytes code = pictaro::kLzwCoders.EncodeTiff(data);
    Bytes back;
    benchmark::DoNotOptimize(pictaro::kLzwCoders.DecodeTiff(code, back, data.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_LzwTiffRoundTrip)->Unit(benchmark::kMillisecond);

void BM_Rotate90(benchmark::State& state) {
  pictaro::TWorkBitmap image;
  image.Allocate(kW, kH, state.range(0) == 1 ? pictaro::pf1Bit : pictaro::pf24Bit);
  pictaro::TAlphaMask alpha;
  for (auto _ : state) {
    pictaro::Rotate(image, alpha, 90, false, 0, -1);
    benchmark::DoNotOptimize(image.Bits());
  }
}
BENCHMARK(BM_Rotate90)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

int Fail(const pictaro::TImageComponent& c, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), c.LastError().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "--decode" && argc == 3) || (mode == "--convert" && argc == 4)) {
    pictaro::TImageComponent c;
    c.LoadFromFile(argv[2]);
    if (c.Aborting()) return Fail(c, argv[2]);
    if (mode == "--convert") {
      c.SaveToFile(argv[3]);
      if (c.Aborting()) return Fail(c, argv[3]);
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
