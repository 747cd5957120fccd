// Fuzzes the loading of ICC profiles: the bytes as they come, and again with
// a header that passes the size and signature checks, so Little CMS parses
// them, as an RGB, gray and CMYK profile. Converting a small picture with
// whatever transform results must not crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/color_profile.h"

namespace {

void Use(std::span<const std::uint8_t> icc) {
  using namespace pictaro;
  TWorkBitmap image;
  image.Allocate(7, 3, pf24Bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) image.SetPixel(x, y, MakeRGB(std::uint8_t(x * 40), std::uint8_t(y * 100), 200));
  (void)ConvertToSrgb(image, icc);
  TPictureMetadata metadata;
  metadata.Icc.assign(icc.begin(), icc.end());
  ApplyColorProfile(image, metadata, TColorProfileMode::ConvertToSrgb);
  const std::uint8_t cmyk[8] = {0, 64, 128, 255, 10, 20, 30, 40};
  std::uint8_t bgr[6];
  TCmykToBgr(icc, false).Row(cmyk, bgr, 2);
  TCmykToBgr(icc, true).Row(cmyk, bgr, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Use({data, size});
  if (size < pictaro::kMinIccSize || size > (1u << 20)) return 0;
  std::vector<std::uint8_t> icc(data, data + size);
  icc[0] = std::uint8_t(size >> 24);
  icc[1] = std::uint8_t(size >> 16);
  icc[2] = std::uint8_t(size >> 8);
  icc[3] = std::uint8_t(size);
  std::memcpy(icc.data() + 36, "acsp", 4);
  for (const char* space : {"RGB ", "GRAY", "CMYK"}) {
    std::memcpy(icc.data() + 16, space, 4);
    Use(icc);
  }
  return 0;
}
