// TIFF decoding speed.
//
//   tiff_decode_bench decode IN.tif OUT.ppm   decode one file and write its
//                                             pixels as PPM (a whole-process
//                                             peer of tiff2rgba and convert)
//   tiff_decode_bench [benchmark options]     in-process timing of the files
//                                             named by $PICTARO_BENCH_TIFFS
//                                             (colon-separated)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/mapped_file.h"
#include "imaging/formats/tiff.h"
#include "imaging/formats/tiff_pixels.h"

namespace {

// Maps the file, decodes it with default limits and writes a binary PPM (P6, maxval 255). Exit
// code 1 when decoding fails (nothing is written then), the output can't be opened or closing it
// fails.
int DecodeToPpm(const char* in, const char* out) {
  pictaro::MappedFile file(in);
  pictaro::TFormatParams params;
  pictaro::TDecodeTarget target;
  const pictaro::TCodecStatus error = pictaro::ReadTiff(file.Bytes(), params, pictaro::TLimits{}, target);
  if (error.Failed()) {
    std::fprintf(stderr, "%s: %s\n", in, error.Detail.c_str());
    return 1;
  }
  const pictaro::TWorkBitmap& image = target.Image;
  std::FILE* f = std::fopen(out, "wb");
  if (!f) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", image.Width(), image.Height());
  const std::size_t width = std::size_t(image.Width());
  std::vector<std::uint8_t> row(3 * width);
  // 1-bit rows pack eight pixels per byte, most significant bit first; a set bit becomes white, a
  // clear one black. For x = 10: byte p[1], bit 7 - 2 = 5.
  const bool bilevel = image.PixelFormat() == pictaro::pf1Bit;
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    std::uint8_t* dst = row.data();
    if (bilevel) {
      for (std::size_t x = 0; x < width; ++x, dst += 3)
        dst[0] = dst[1] = dst[2] = (p[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    } else {
      // Other rows are put into the red-first order PPM wants, three bytes per pixel as the row
      // buffer is sized.
      pictaro::tiff::SwapRedBlue(p, dst, width);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

// The file is mapped once outside the loop, so the timing covers only parsing and decoding; fresh
// params and target each iteration keep runs independent.
void BM_ReadTiff(benchmark::State& state, std::string path) {
  pictaro::MappedFile file(path);
  for (auto _ : state) {
    pictaro::TFormatParams params;
    pictaro::TDecodeTarget target;
    const pictaro::TCodecStatus error = pictaro::ReadTiff(file.Bytes(), params, pictaro::TLimits{}, target);
    if (error.Failed()) state.SkipWithError(error.Detail.c_str());
    benchmark::DoNotOptimize(target.Image.Bits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only exactly "decode IN OUT" selects the PPM mode; anything else is left to the benchmark
  // options.
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return DecodeToPpm(argv[2], argv[3]);
  const char* list = std::getenv("PICTARO_BENCH_TIFFS");
  std::string files = list ? list : "";
  std::size_t start = 0;
  // Splits on ':' and skips empty pieces. Names use the part after the last '/'; with no '/',
  // rfind gives npos and npos + 1 wraps to 0, so the whole path. "/tmp/a.tif:b.tif" gives
  // ReadTiff/a.tif and ReadTiff/b.tif.
  while (start < files.size()) {
    std::size_t end = files.find(':', start);
    if (end == std::string::npos) end = files.size();
    std::string path = files.substr(start, end - start);
    if (!path.empty()) benchmark::RegisterBenchmark(("ReadTiff/" + path.substr(path.rfind('/') + 1)).c_str(),
                                                    BM_ReadTiff, path)->Unit(benchmark::kMillisecond);
    start = end + 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
