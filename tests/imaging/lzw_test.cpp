// LZW coders: encoder/decoder agreement over many lengths and code sizes,
// exact code-width rules on hand-built streams, bad streams, and streams
// made by ImageMagick and libtiff.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imaging/formats/lzw_coders.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t n, int maxValue, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(0, maxValue);
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(dist(rng));
  return b;
}

// Few distinct values in runs: long strings, so the table fills with long
// entries and the code width reaches 12.
Bytes RunnyBytes(std::size_t n, int maxValue, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(0, maxValue);
  std::uniform_int_distribution<int> run(1, 9);
  Bytes b;
  while (b.size() < n) b.insert(b.end(), static_cast<std::size_t>(run(rng)), static_cast<std::uint8_t>(value(rng)));
  b.resize(n);
  return b;
}

// Writes codes of given widths in GIF (LSB first) or TIFF (MSB first) order.
class TCodeWriter {
 public:
  explicit TCodeWriter(bool msbFirst) : msb_(msbFirst) {}
  void Put(int code, int width) {
    for (int i = 0; i < width; ++i) {
      const int bit = msb_ ? (code >> (width - 1 - i)) & 1 : (code >> i) & 1;
      if (count_ % 8 == 0) bytes_.push_back(0);
      if (bit) bytes_.back() |= static_cast<std::uint8_t>(msb_ ? 0x80 >> (count_ % 8) : 1 << (count_ % 8));
      ++count_;
    }
  }
  const Bytes& Data() const { return bytes_; }

 private:
  bool msb_;
  std::size_t count_ = 0;
  Bytes bytes_;
};

// A GIF image data block: code size byte, the data in sub-blocks, terminator.
Bytes GifBlock(int minCodeSize, const Bytes& data) {
  Bytes b{static_cast<std::uint8_t>(minCodeSize)};
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
             data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  b.push_back(0);
  return b;
}

std::string DecodeGif(const Bytes& block, int w, int h, bool interlaced, Bytes& indices, std::size_t* pos = nullptr) {
  indices.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  std::size_t p = 0;
  std::string err = kLzwCoders.DecodeGif(block, p, w, h, interlaced, indices).Detail;
  if (pos) *pos = p;
  return err;
}

TEST(LzwGif, OnePixelEncodesToTheKnownBytes) {
  Bytes out;
  kLzwCoders.EncodeGif(Bytes{0}, 1, 1, 2, false, out);
  EXPECT_EQ(out, (Bytes{0x02, 0x02, 0x44, 0x01, 0x00}));
}

TEST(LzwGif, RoundTripsAcrossCodeSizesAndLengths) {
  for (int bits = 1; bits <= 8; ++bits) {
    const int maxValue = (1 << bits) - 1;
    for (std::size_t n : {1u, 2u, 3u, 7u, 255u, 256u, 1000u, 4093u, 4096u, 5003u, 20000u, 100000u}) {
      for (int kind = 0; kind < 2; ++kind) {
        const Bytes src = kind == 0 ? RandomBytes(n, maxValue, static_cast<unsigned>(n * 31 + bits))
                                    : RunnyBytes(n, maxValue, static_cast<unsigned>(n * 17 + bits));
        // Lay the bytes out as an image n x 1 and, for the interlace order, as
        // a column 1 x n.
        for (bool interlaced : {false, true}) {
          const int w = interlaced ? 1 : static_cast<int>(n);
          const int h = interlaced ? static_cast<int>(n) : 1;
          Bytes block;
          kLzwCoders.EncodeGif(src, w, h, bits, interlaced, block);
          Bytes back;
          std::size_t pos = 0;
          ASSERT_EQ(DecodeGif(block, w, h, interlaced, back, &pos), "")
              << "bits " << bits << " n " << n << " kind " << kind << " interlaced " << interlaced;
          EXPECT_EQ(pos, block.size());
          ASSERT_EQ(back, src) << "bits " << bits << " n " << n << " kind " << kind;
        }
      }
    }
  }
}

TEST(LzwGif, SubBlocksHoldAtMost254Bytes) {
  Bytes block;
  const Bytes src = RandomBytes(50000, 255, 7);
  kLzwCoders.EncodeGif(src, 500, 100, 8, false, block);
  std::size_t p = 1;
  int blocks = 0;
  while (block[p] != 0) {
    EXPECT_LE(block[p], 254);
    p += block[p] + 1u;
    ++blocks;
  }
  EXPECT_EQ(p + 1, block.size());
  EXPECT_GT(blocks, 100);
}

// With m = 8 each literal after the first defines one entry; the width grows
// to 10 bits once entry 511 is defined, i.e. after the 255th literal.
TEST(LzwGif, WidthGrowsWhenTheNextFreeCodeReachesThePowerOfTwo) {
  TCodeWriter w(false);
  w.Put(256, 9);
  Bytes expect;
  for (int i = 0; i < 255; ++i) {
    w.Put(i, 9);
    expect.push_back(static_cast<std::uint8_t>(i));
  }
  w.Put(7, 10);
  w.Put(257, 10);
  expect.push_back(7);
  Bytes back;
  ASSERT_EQ(DecodeGif(GifBlock(8, w.Data()), 256, 1, false, back), "");
  EXPECT_EQ(back, expect);
}

// A stream of `count` literals after one Clear with m = 8, each code at the
// width the decoder expects; `width` is the width of the next code.
TCodeWriter LiteralStream(int count, int& width) {
  TCodeWriter w(false);
  width = 9;
  int nextFree = 258;
  w.Put(256, width);
  for (int i = 0; i < count; ++i) {
    w.Put(i % 256, width);
    if (i == 0) continue;
    if (++nextFree == (1 << width) && width < 12) ++width;
  }
  return w;
}

// Encoders may keep coding with a full table and send Clear later: codes
// then stay 12 bits wide and define nothing new.
TEST(LzwGif, CodesAfterAFullTableGoOnUntilClear) {
  // 1 + 3838 literals define entries 258 ... 4095: the table is full.
  const int literals = 1 + (4096 - 258);
  auto literal = [](int i) { return static_cast<std::uint8_t>(i % 256); };
  int width = 0;
  Bytes back;
  {  // End after a full table is fine
    TCodeWriter w = LiteralStream(literals, width);
    ASSERT_EQ(width, 12);
    w.Put(257, width);
    EXPECT_EQ(DecodeGif(GifBlock(8, w.Data()), literals, 1, false, back), "");
  }
  {  // a root, entry 300 (literals 42, 43) and the last entry 4095 (literals 3837, 3838)
    TCodeWriter w = LiteralStream(literals, width);
    w.Put(5, 12);
    w.Put(300, 12);
    w.Put(4095, 12);
    w.Put(257, 12);
    ASSERT_EQ(DecodeGif(GifBlock(8, w.Data()), literals + 5, 1, false, back), "");
    const Bytes tail(back.end() - 5, back.end());
    EXPECT_EQ(tail, (Bytes{5, literal(42), literal(43), literal(3837), literal(3838)}));
  }
  {  // Clear after the deferred codes starts over at 9 bits
    TCodeWriter w = LiteralStream(literals, width);
    w.Put(9, 12);
    w.Put(256, 12);
    w.Put(200, 9);
    w.Put(201, 9);
    w.Put(258, 9);  // the entry defined after the Clear: 200, 201
    w.Put(257, 9);
    ASSERT_EQ(DecodeGif(GifBlock(8, w.Data()), literals + 5, 1, false, back), "");
    const Bytes tail(back.end() - 5, back.end());
    EXPECT_EQ(tail, (Bytes{9, 200, 201, 200, 201}));
  }
}

// A stream need not begin with Clear: it starts with the table a Clear
// would leave.
TEST(LzwGif, StreamWithoutLeadingClear) {
  TCodeWriter w(false);  // m = 2: 1, 2 (defines 6 = 1 2), 6 (defines 7, width 4), End
  w.Put(1, 3);
  w.Put(2, 3);
  w.Put(6, 3);
  w.Put(5, 4);
  Bytes back;
  ASSERT_EQ(DecodeGif(GifBlock(2, w.Data()), 2, 2, false, back), "");
  EXPECT_EQ(back, (Bytes{1, 2, 1, 2}));
}

TEST(LzwGif, BadStreamsFailAndKeepThePosition) {
  struct TCase {
    const char* name;
    Bytes block;
  };
  TCodeWriter notClear(false);  // m = 2: no Clear, first code 6 undefined (index 0), then End
  notClear.Put(6, 3);
  notClear.Put(5, 3);
  TCodeWriter undefinedCode(false);  // Clear, 1, then 7 > next free 6
  undefinedCode.Put(4, 3);
  undefinedCode.Put(1, 3);
  undefinedCode.Put(7, 3);
  TCodeWriter early(false);  // Clear, 1, 2, End: 2 of 4 pixels
  early.Put(4, 3);
  early.Put(1, 3);
  early.Put(2, 3);
  early.Put(5, 3);
  const TCase cases[] = {
      {"minimum code size 1", GifBlock(1, Bytes{0x44, 0x01})},
      {"minimum code size 9", GifBlock(9, Bytes{0x00, 0x02, 0x04})},
      {"minimum code size 10", GifBlock(10, Bytes{0x00, 0x04, 0x08})},
      {"no data", Bytes{2, 0}},
      {"no Clear, one pixel", GifBlock(2, notClear.Data())},
      {"undefined code", GifBlock(2, undefinedCode.Data())},
      {"ends early", GifBlock(2, early.Data())},
      {"empty file part", Bytes{}},
  };
  for (const auto& c : cases) {
    Bytes back;
    std::size_t pos = 1234;
    EXPECT_NE(DecodeGif(c.block, 2, 2, false, back, &pos), "") << c.name;
    EXPECT_EQ(pos, 0u) << c.name;
  }
}

// Codes that would decode cleanly with 9-bit roots: the size itself is refused.
TEST(LzwGif, MinimumCodeSizeAboveEightIsRefusedEvenForWellFormedCodes) {
  TCodeWriter codes(false);
  codes.Put(512, 10);  // Clear
  for (int i = 0; i < 4; ++i) codes.Put(7, 10);
  codes.Put(513, 10);  // End
  Bytes back;
  EXPECT_EQ(DecodeGif(GifBlock(9, codes.Data()), 2, 2, false, back), "GIF LZW minimum code size 9 is outside 2 to 8");
}

TEST(LzwGif, PixelsBeforeTheEndOfTheDataStay) {
  Bytes block;
  const Bytes src = RandomBytes(400, 15, 3);
  kLzwCoders.EncodeGif(src, 20, 20, 4, false, block);
  block.resize(block.size() / 2);  // sub-blocks end early, no terminator
  Bytes back;
  EXPECT_NE(DecodeGif(block, 20, 20, false, back), "");
  EXPECT_EQ(back[0], src[0]);
  EXPECT_EQ(back[20], src[20]);
}

TEST(LzwGif, FirstCodeAfterClearAboveTheTableIsTakenAsZero) {
  TCodeWriter w(false);
  w.Put(4, 3);
  w.Put(7, 3);  // undefined right after Clear: index 0
  w.Put(3, 3);
  w.Put(5, 3);
  Bytes back;
  ASSERT_EQ(DecodeGif(GifBlock(2, w.Data()), 2, 1, false, back), "");
  EXPECT_EQ(back, (Bytes{0, 3}));
}

TEST(LzwGif, DecodingStopsAtTheLastPixel) {
  // More codes than pixels: the rest is dropped, nothing is written beyond.
  Bytes block;
  kLzwCoders.EncodeGif(RandomBytes(1000, 3, 9), 1000, 1, 2, false, block);
  Bytes back;
  std::size_t pos = 0;
  back.assign(10, 0);
  EXPECT_EQ(kLzwCoders.DecodeGif(block, pos, 10, 1, false, std::span(back)).Detail, "");
  EXPECT_EQ(pos, block.size());
}

TEST(LzwGif, GarbageNeverLoopsOrOverruns) {
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    Bytes data = RandomBytes(1 + rng() % 600, 255, static_cast<unsigned>(i));
    const int m = 2 + static_cast<int>(rng() % 7);
    Bytes block = GifBlock(m, data);
    if (i % 3 == 0) block.resize(rng() % block.size());
    Bytes back;
    (void)DecodeGif(block, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 40), i % 2 == 0, back);
  }
}

// --- TIFF variant -------------------------------------------------------------

TEST(LzwTiff, RoundTripsManyLengths) {
  for (std::size_t n : {1u, 2u, 3u, 255u, 256u, 257u, 510u, 511u, 1022u, 2046u, 4093u, 4094u, 4096u, 8191u,
                        65536u, 300000u}) {
    for (int kind = 0; kind < 3; ++kind) {
      const Bytes src = kind == 0   ? RandomBytes(n, 255, static_cast<unsigned>(n))
                        : kind == 1 ? RunnyBytes(n, 3, static_cast<unsigned>(n))
                                    : RunnyBytes(n, 255, static_cast<unsigned>(n + 1));
      const Bytes code = kLzwCoders.EncodeTiff(src);
      Bytes back;
      ASSERT_EQ(kLzwCoders.DecodeTiff(code, back, src.size()).Detail, "") << "n " << n << " kind " << kind;
      ASSERT_EQ(back, src) << "n " << n << " kind " << kind;
    }
  }
}

TEST(LzwTiff, FiveThousandEqualBytes) {
  const Bytes src(5000, 0x5A);
  const Bytes code = kLzwCoders.EncodeTiff(src);
  EXPECT_LT(code.size(), 200u);
  Bytes back;
  ASSERT_EQ(kLzwCoders.DecodeTiff(code, back, src.size()).Detail, "");
  EXPECT_EQ(back, src);
}

// Each literal after the first defines one entry; after 254 literals entry
// 510 is defined (511 entries) and the 255th code is 10 bits wide, one code
// earlier than in GIF.
TEST(LzwTiff, WidthGrowsOneCodeEarly) {
  TCodeWriter w(true);
  w.Put(256, 9);
  Bytes expect;
  for (int i = 0; i < 254; ++i) {
    w.Put(i, 9);
    expect.push_back(static_cast<std::uint8_t>(i));
  }
  w.Put(0x99, 10);
  w.Put(257, 10);
  expect.push_back(0x99);
  Bytes back;
  ASSERT_EQ(kLzwCoders.DecodeTiff(w.Data(), back, expect.size()).Detail, "");
  EXPECT_EQ(back, expect);
}

TEST(LzwTiff, BadStripsFailWithThePartDecoded) {
  TCodeWriter undefinedCode(true);
  undefinedCode.Put(256, 9);
  undefinedCode.Put(65, 9);
  undefinedCode.Put(66, 9);
  undefinedCode.Put(300, 9);  // next free is 259
  Bytes back;
  EXPECT_EQ(kLzwCoders.DecodeTiff(undefinedCode.Data(), back, 10).Code, TReadError::Corrupt);
  EXPECT_EQ(back, (Bytes{65, 66}));

  TCodeWriter shortStrip(true);
  shortStrip.Put(256, 9);
  shortStrip.Put(1, 9);
  shortStrip.Put(257, 9);
  EXPECT_EQ(kLzwCoders.DecodeTiff(shortStrip.Data(), back, 3).Code, TReadError::Truncated);
  EXPECT_EQ(back, Bytes{1});

  EXPECT_EQ(kLzwCoders.DecodeTiff(Bytes{}, back, 4).Code, TReadError::Truncated);
  EXPECT_TRUE(back.empty());
}

TEST(LzwTiff, TableOverflowWithoutClearIsRejected) {
  TCodeWriter w(true);
  int nextFree = 258;
  auto width = [&] { return nextFree >= 2047 ? 12 : nextFree >= 1023 ? 11 : nextFree >= 511 ? 10 : 9; };
  w.Put(256, 9);
  w.Put(0, 9);
  std::size_t n = 1;
  while (nextFree < 4096) {
    w.Put(static_cast<int>(n % 256), width());
    ++nextFree;
    ++n;
  }
  w.Put(1, 12);  // would define entry 4096
  Bytes back;
  EXPECT_TRUE(kLzwCoders.DecodeTiff(w.Data(), back, n + 10).Failed());
  EXPECT_EQ(back.size(), n);
}

TEST(LzwTiff, GarbageNeverLoopsOrOverruns) {
  std::mt19937 rng(5);
  for (int i = 0; i < 3000; ++i) {
    Bytes data = RandomBytes(rng() % 800, 255, static_cast<unsigned>(i));
    Bytes back;
    const std::size_t expected = rng() % 5000;
    const std::string err = kLzwCoders.DecodeTiff(data, back, expected).Detail;
    EXPECT_LE(back.size(), expected);
    if (err.empty()) {
      EXPECT_EQ(back.size(), expected);
    }
  }
}

// --- peers -------------------------------------------------------------------

std::uint32_t Le(const std::string& f, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(f.at(at + static_cast<std::size_t>(i)));
  return v;
}

// The single strip of a little-endian one-strip TIFF.
Bytes SingleStrip(const std::string& tiff) {
  EXPECT_EQ(tiff.substr(0, 2), "II");
  const std::size_t ifd = Le(tiff, 4, 4);
  const std::size_t count = Le(tiff, ifd, 2);
  std::uint32_t offset = 0, length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    const int tag = static_cast<int>(Le(tiff, e, 2));
    const int size = Le(tiff, e + 2, 2) == 3 ? 2 : 4;
    if (tag == 259) {
      EXPECT_EQ(Le(tiff, e + 8, size), 5u) << "not LZW";
    }
    if (tag == 317) {
      EXPECT_EQ(Le(tiff, e + 8, size), 1u) << "predictor in use";
    }
    if (tag == 273) offset = Le(tiff, e + 8, size);
    if (tag == 279) length = Le(tiff, e + 8, size);
  }
  const std::string strip = tiff.substr(offset, length);
  return Bytes(strip.begin(), strip.end());
}

// A picture with long runs and noise, as gray bytes.
Bytes TestPicture(int w, int h) {
  Bytes b = RunnyBytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255, 42);
  const Bytes noise = RandomBytes(b.size(), 255, 43);
  for (std::size_t i = 0; i < b.size(); i += 7) b[i] = noise[i];
  return b;
}

TEST(LzwPeers, StripsFromImageMagickAndLibtiffDecode) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/tiffcp");
  test::TempDir dir;
  const int w = 300, h = 200;
  const Bytes src = TestPicture(w, h);
  test::WriteFile(dir / "in.gray", std::string(src.begin(), src.end()));
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  auto r = test::RunProgram({"/usr/bin/convert", "-size", size, "-depth", "8", "gray:" + (dir / "in.gray"),
                             "-compress", "lzw", "-define", "tiff:predictor=1", "-define", "tiff:rows-per-strip=" + std::to_string(h),
                             dir / "im.tif"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = test::RunProgram({"/usr/bin/convert", "-size", size, "-depth", "8", "gray:" + (dir / "in.gray"), "-compress",
                        "none", dir / "plain.tif"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = test::RunProgram({"/usr/bin/tiffcp", "-c", "lzw", "-r", std::to_string(h), dir / "plain.tif",
                        dir / "libtiff.tif"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const char* name : {"im.tif", "libtiff.tif"}) {
    const Bytes strip = SingleStrip(test::ReadFile(dir / name));
    Bytes back;
    ASSERT_EQ(kLzwCoders.DecodeTiff(strip, back, src.size()).Detail, "") << name;
    EXPECT_EQ(back, src) << name;
  }
}

// Wraps one LZW strip of 8-bit gray pixels into a little-endian TIFF.
std::string GrayLzwTiff(int w, int h, const Bytes& strip) {
  std::string f = std::string("II*\0", 4);
  auto le = [&f](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le(8, 4);
  const std::uint32_t entries = 9;
  const std::uint32_t data = 8 + 2 + entries * 12 + 4;
  le(entries, 2);
  auto entry = [&](int tag, int type, std::uint32_t value) {
    le(static_cast<std::uint32_t>(tag), 2);
    le(static_cast<std::uint32_t>(type), 2);
    le(1, 4);
    le(value, 4);
  };
  entry(256, 4, static_cast<std::uint32_t>(w));
  entry(257, 4, static_cast<std::uint32_t>(h));
  entry(258, 3, 8);
  entry(259, 3, 5);
  entry(262, 3, 1);
  entry(273, 4, data);
  entry(277, 3, 1);
  entry(278, 4, static_cast<std::uint32_t>(h));
  entry(279, 4, static_cast<std::uint32_t>(strip.size()));
  le(0, 4);
  f.append(strip.begin(), strip.end());
  return f;
}

TEST(LzwPeers, OurStripsReadBackInImageMagick) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  test::TempDir dir;
  const int w = 400, h = 300;  // long enough for several table restarts
  const Bytes src = TestPicture(w, h);
  test::WriteFile(dir / "ours.tif", GrayLzwTiff(w, h, kLzwCoders.EncodeTiff(src)));
  auto r = test::RunProgram({"/usr/bin/convert", dir / "ours.tif", "-depth", "8", "gray:-"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, std::string(src.begin(), src.end()));
}

}  // namespace
}  // namespace pictaro
