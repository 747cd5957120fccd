// Differential reading: small pictures are re-coded by libtiff's tiffcp in
// every compression, strip, tile, plane, fill-order and byte-order variant,
// and our reader must see the pixels libtiff's tiff2rgba sees.
#include <gtest/gtest.h>

#include "imaging/image_component.h"
#include "support/peer_image.h"
#include "support/test_env.h"
#include "tiff_test_images.h"

namespace pictaro {
namespace {

// Selects which synthetic picture MakeBase builds and converts to a plain TIFF before tiffcp
// re-codes it.
enum class Base { Rgb, Gray, Bilevel, Palette };

// One variant of the differential test: a base picture, the exact tiffcp arguments that re-code
// it, and how far our pixels may stray from libtiff's.
struct TiffcpCase {
  const char* Name;
  Base From;
  // Each element is one argument, inserted between the tiffcp path and the input and output paths.
  std::vector<std::string> Options;  // tiffcp options
  // JPEG cases allow 3 per channel because our decoder and libtiff's may round the colour
  // conversion differently.
  int MaxDelta;                      // 0 for lossless data
};

// Lets gtest print a case by its name rather than as a byte dump.
void PrintTo(const TiffcpCase& c, std::ostream* os) { *os << c.Name; }

// Strip and tile options set the layout, for example "-r 7" on the 50-row photo gives 8 strips (7
// full strips of 7 rows plus one of 1 row), and "-w 32 -l 16" on the 75x50 photo gives 3 by 4
// tiles, with partial tiles at the right and bottom edges.
const TiffcpCase kCases[] = {
    {"rgb_none", Base::Rgb, {"-c", "none"}, 0},
    {"rgb_lzw", Base::Rgb, {"-c", "lzw"}, 0},
    {"rgb_lzw_predictor", Base::Rgb, {"-c", "lzw:2"}, 0},
    {"rgb_packbits", Base::Rgb, {"-c", "packbits"}, 0},
    {"rgb_deflate_predictor", Base::Rgb, {"-c", "zip:2"}, 0},
    {"rgb_jpeg_ycbcr", Base::Rgb, {"-c", "jpeg", "-r", "16"}, 3},
    {"rgb_jpeg_rgb", Base::Rgb, {"-c", "jpeg:r", "-r", "8"}, 3},
    {"rgb_strips_7", Base::Rgb, {"-c", "lzw", "-r", "7"}, 0},
    {"rgb_strip_per_row", Base::Rgb, {"-c", "packbits", "-r", "1"}, 0},
    {"rgb_separate", Base::Rgb, {"-c", "none", "-p", "separate"}, 0},
    {"rgb_separate_lzw_predictor", Base::Rgb, {"-c", "lzw:2", "-p", "separate", "-r", "5"}, 0},
    {"rgb_tiles", Base::Rgb, {"-c", "none", "-t", "-w", "32", "-l", "16"}, 0},
    {"rgb_tiles_lzw_predictor", Base::Rgb, {"-c", "lzw:2", "-t", "-w", "16", "-l", "32"}, 0},
    {"rgb_tiles_separate", Base::Rgb, {"-c", "packbits", "-t", "-w", "16", "-l", "16", "-p", "separate"}, 0},
    {"rgb_tiles_jpeg", Base::Rgb, {"-c", "jpeg", "-t", "-w", "32", "-l", "32"}, 3},
    {"rgb_bigendian_lzw_predictor", Base::Rgb, {"-B", "-c", "lzw:2"}, 0},
    {"rgb_bigendian_tiles", Base::Rgb, {"-B", "-c", "none", "-t", "-w", "16", "-l", "16"}, 0},
    {"gray_none", Base::Gray, {"-c", "none"}, 0},
    {"gray_lzw_predictor", Base::Gray, {"-c", "lzw:2", "-r", "9"}, 0},
    {"gray_packbits_tiles", Base::Gray, {"-c", "packbits", "-t", "-w", "16", "-l", "16"}, 0},
    {"gray_jpeg", Base::Gray, {"-c", "jpeg", "-r", "16"}, 3},
    {"palette_none", Base::Palette, {"-c", "none"}, 0},
    {"palette_lzw_strips", Base::Palette, {"-c", "lzw", "-r", "6"}, 0},
    {"palette_packbits_tiles", Base::Palette, {"-c", "packbits", "-t", "-w", "32", "-l", "16"}, 0},
    {"bilevel_none", Base::Bilevel, {"-c", "none"}, 0},
    {"bilevel_g3", Base::Bilevel, {"-c", "g3"}, 0},
    {"bilevel_g3_2d", Base::Bilevel, {"-c", "g3:2d"}, 0},
    {"bilevel_g3_2d_fill", Base::Bilevel, {"-c", "g3:2d:fill", "-r", "13"}, 0},
    {"bilevel_g3_lsb2msb", Base::Bilevel, {"-c", "g3", "-f", "lsb2msb"}, 0},
    {"bilevel_g4", Base::Bilevel, {"-c", "g4"}, 0},
    {"bilevel_g4_strips", Base::Bilevel, {"-c", "g4", "-r", "10"}, 0},
    {"bilevel_g4_tiles", Base::Bilevel, {"-c", "g4", "-t", "-w", "64", "-l", "32"}, 0},
    {"bilevel_g4_bigendian_lsb2msb", Base::Bilevel, {"-B", "-c", "g4", "-f", "lsb2msb"}, 0},
    {"bilevel_lzw", Base::Bilevel, {"-c", "lzw"}, 0},
    {"bilevel_packbits_tiles", Base::Bilevel, {"-c", "packbits", "-t", "-w", "16", "-l", "16"}, 0},
};

// The fixture adds nothing; each test gets its case through GetParam.
class TiffcpVariants : public ::testing::TestWithParam<TiffcpCase> {};

// Writes a PNM file of the picture for ImageMagick to turn into a plain TIFF.
void WritePnm(const TWorkBitmap& image, bool gray, const std::string& path) {
  std::string data;
  const int w = image.Width(), h = image.Height();
  // A 1-bit picture becomes a P4 file of packed rows of (w + 7) / 8 bytes. For the 301-wide scan
  // that is 38 bytes, and the last byte holds 5 pixels.
  if (image.PixelFormat() == pf1Bit) {
    data = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < (w + 7) / 8; ++i) data += char(~image.Row(y)[i]);  // PBM: 1 is black
  } else {
    // Any other format becomes P5 (gray) or P6 (colour) with one byte per sample and a maxval of
    // 255.
    data = std::string(gray ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        TRGB c = image.PixelAt(x, y);
        // For gray only the red channel is written, one byte per pixel.
        if (gray) {
          data += char(c.r);
        } else {
          data += {char(c.r), char(c.g), char(c.b)};
        }
      }
  }
  test::WriteFile(path, data);
}

// Writes the chosen picture as PNM, then runs ImageMagick convert to get an uncompressed TIFF in
// the same directory. The arguments are ordered program, input, per-base options, common options,
// output.
std::string MakeBase(Base base, const test::TempDir& dir) {
  const std::string pnm = dir / "base.pnm";
  const std::string tif = dir / "base.tif";
  std::vector<std::string> convert{"/usr/bin/convert", pnm};
  switch (base) {
    case Base::Rgb: WritePnm(test::MakePhoto(75, 50), false, pnm); break;
    case Base::Gray: WritePnm(test::MakeGray(61, 43), true, pnm); break;
    case Base::Bilevel: WritePnm(test::MakeScan(301, 77), false, pnm); break;
    case Base::Palette:
      WritePnm(test::MakePhoto(70, 45), false, pnm);
      // Reduces the photo to 16 colours without dithering and forces a palette type, so the TIFF
      // carries a colour map.
      convert.insert(convert.end(), {"-dither", "None", "-colors", "16", "-type", "Palette"});
      break;
  }
  // Depth 1 keeps the scan bilevel; every other base gets 8 bits per sample.
  convert.insert(convert.end(), {"-depth", base == Base::Bilevel ? "1" : "8", "-compress", "none", tif});
  auto r = test::RunProgram(convert);
  // A convert failure only records a failure here; the path is still returned to the caller.
  if (r.ExitCode != 0) ADD_FAILURE() << "convert failed: " << r.Err;
  return tif;
}

// Re-codes the base with tiffcp, reads the result with our reader, has tiff2rgba expand the same
// file to an uncompressed RGBA TIFF, decodes that with PIL, and compares the pixels.
TEST_P(TiffcpVariants, DecodeLikeTiff2rgba) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/tiffcp");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/tiff2rgba");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  const TiffcpCase& tc = GetParam();
  test::TempDir dir;
  const std::string base = MakeBase(tc.From, dir);
  const std::string variant = dir / "variant.tif";
  std::vector<std::string> args{"/usr/bin/tiffcp"};
  args.insert(args.end(), tc.Options.begin(), tc.Options.end());
  args.insert(args.end(), {base, variant});
  auto cp = test::RunProgram(args);
  ASSERT_EQ(cp.ExitCode, 0) << cp.Err;

  TImageComponent c;
  c.LoadFromFile(variant);
  ASSERT_FALSE(c.Aborting()) << c.LastError();

  const std::string rgba = dir / "rgba.tif";
  auto conv = test::RunProgram({"/usr/bin/tiff2rgba", "-c", "none", "-n", variant, rgba});
  ASSERT_EQ(conv.ExitCode, 0) << conv.Err;
  test::PeerImage peer = test::DecodeWithPil(rgba);
  ASSERT_TRUE(peer.Error.empty()) << peer.Error;
  // Sizes are asserted before the pixel comparison, so ComparePixels only ever sees images of
  // equal size.
  ASSERT_EQ(c.Bitmap().Width(), peer.Width);
  ASSERT_EQ(c.Bitmap().Height(), peer.Height);
  test::PixelDiff diff = test::ComparePixels(c.Bitmap(), peer);
  EXPECT_LE(diff.MaxDelta, tc.MaxDelta) << diff.Differing << " pixels differ, first " << diff.FirstDifference;
  // Bilevel variants must load as 1-bit, while gray and palette variants load as 24-bit like RGB.
  EXPECT_EQ(c.Bitmap().PixelFormat(), tc.From == Base::Bilevel ? pf1Bit : pf24Bit);
}

// Names the instances after the case, for example
// Tiffcp/TiffcpVariants.DecodeLikeTiff2rgba/rgb_lzw.
INSTANTIATE_TEST_SUITE_P(Tiffcp, TiffcpVariants, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace pictaro
