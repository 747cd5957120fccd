#include <gtest/gtest.h>

#include "imaging/exif.h"
#include "imaging/orient.h"

namespace pictaro {
namespace {

// An Exif block: IFD0 with Model, Orientation and a GPS pointer; the GPS IFD
// holds a latitude of three rationals stored out of line.
std::vector<std::uint8_t> MakeExif(bool bigEndian, int orientation) {
  std::vector<std::uint8_t> t;
  auto u16 = [&](unsigned v) {
    std::uint8_t hi = std::uint8_t(v >> 8), lo = std::uint8_t(v);
    t.push_back(bigEndian ? hi : lo);
    t.push_back(bigEndian ? lo : hi);
  };
  auto u32 = [&](unsigned v) {
    if (bigEndian) u16(v >> 16), u16(v & 0xFFFF);
    else u16(v & 0xFFFF), u16(v >> 16);
  };
  t.push_back(bigEndian ? 'M' : 'I');
  t.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);
  // IFD0 at 8: 3 entries -> 2 + 36 + 4 = 42 bytes, data follows at 50.
  u16(3);
  u16(0x0110), u16(2), u32(6), u32(50);           // Model "Cam01\0" at 50
  u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
  u16(0x8825), u16(4), u32(1), u32(56);           // GPS IFD at 56
  u32(0);
  for (char c : std::string("Cam01")) t.push_back(static_cast<std::uint8_t>(c));
  t.push_back(0);
  // GPS IFD at 56: 1 entry -> 2 + 12 + 4 = 18 bytes; values at 74.
  u16(1);
  u16(0x0002), u16(5), u32(3), u32(74);
  u32(0);
  for (unsigned v : {48u, 1u, 51u, 1u, 3012u, 100u}) u32(v);
  std::vector<std::uint8_t> block(6 + t.size());
  std::copy_n("Exif\0", 6, block.begin());
  std::copy(t.begin(), t.end(), block.begin() + 6);
  return block;
}

TEST(Exif, ReadsAndRewritesOrientationInBothByteOrders) {
  for (bool big : {false, true}) {
    auto block = MakeExif(big, 6);
    EXPECT_EQ(ExifOrientation(block), 6);
    ASSERT_TRUE(SetExifOrientation(block, 1));
    EXPECT_EQ(ExifOrientation(block), 1);
    EXPECT_TRUE(HasExifGps(block));
  }
}

TEST(Exif, StrippingGpsRemovesThePointerAndEveryCoordinateByte) {
  auto block = MakeExif(false, 6);
  ASSERT_TRUE(StripExifGps(block));
  EXPECT_FALSE(HasExifGps(block));
  EXPECT_EQ(ExifOrientation(block), 6);  // the rest of IFD0 is intact
  std::string text(block.begin(), block.end());
  EXPECT_NE(text.find("Cam01"), std::string::npos);
  for (std::size_t i = 6 + 56; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_FALSE(StripExifGps(block));
}

// A damaged block whose GPS pointer leads back to IFD0: the pointer goes,
// and IFD0 is not blanked as if it were the GPS directory (which once made
// the entry shift run with a negative length).
TEST(Exif, AGpsPointerIntoIfd0RemovesOnlyThePointer) {
  auto block = MakeExif(false, 6);
  const std::size_t pointerValue = 6 + 8 + 2 + 2 * 12 + 8;  // third IFD0 entry's value
  ASSERT_EQ(block[pointerValue], 56);
  block[pointerValue] = 8;
  ASSERT_TRUE(StripExifGps(block));
  EXPECT_FALSE(HasExifGps(block));
  EXPECT_EQ(ExifOrientation(block), 6);
}

TEST(Exif, DamagedBlocksAreLeftAlone) {
  auto good = MakeExif(false, 3);
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<std::uint8_t> block(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    ExifOrientation(block);
    SetExifOrientation(block, 1);
    StripExifGps(block);  // must not read or write outside the block
  }
  auto wild = good;
  wild[6 + 4] = 0xF0;  // IFD0 offset far outside
  EXPECT_FALSE(ExifOrientation(wild));
  EXPECT_FALSE(StripExifGps(wild));
  std::vector<std::uint8_t> notExif{'J', 'F', 'I', 'F', 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(ExifOrientation(notExif));
}

TEST(Orientation, EveryValueMapsTheCornersRight) {
  // A 3x2 image whose pixels are numbered 0..5 in the red channel.
  TWorkBitmap img;
  img.Allocate(3, 2, pf24Bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.SetPixel(x, y, MakeRGB(static_cast<std::uint8_t>(y * 3 + x), 0, 0));
  struct Case {
    int orientation, w, h;
    std::vector<int> red;  // output row by row
  } cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
      {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
      {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}},
  };
  for (const auto& c : cases) {
    TWorkBitmap b = img;
    TAlphaMask a;
    ApplyOrientation(b, a, c.orientation);
    ASSERT_EQ(b.Width(), c.w) << c.orientation;
    ASSERT_EQ(b.Height(), c.h) << c.orientation;
    std::vector<int> red;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) red.push_back(b.PixelAt(x, y).r);
    EXPECT_EQ(red, c.red) << c.orientation;
  }
}

TEST(Orientation, OneBitImagesAndAlphaTurnToo) {
  TWorkBitmap b;
  b.Allocate(10, 1, pf1Bit);
  b.Row(0)[0] = 0x80;  // only the leftmost pixel is white
  TAlphaMask a;
  a.Allocate(10, 1);
  a.Data[0] = 7;
  ApplyOrientation(b, a, 6);
  ASSERT_EQ(b.Width(), 1);
  ASSERT_EQ(b.Height(), 10);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(b.BitAt(0, y), y == 0) << y;
  EXPECT_EQ(a.Row(0)[0], 7);
}

}  // namespace
}  // namespace pictaro
