// The code beside a reader's reason: each kind of fault gives its own code,
// whatever the wording, and faults a reader reads past come back as
// warnings with a whole picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image_builders.h"
#include "imaging/codec.h"
#include "imaging/image_component.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Image24;

// Collects everything a codec writes into memory, so a test can read the encoded bytes back or
// alter them before decoding.
class TVectorSink final : public TByteSink {
 public:
  Bytes Data;
  void Write(const void* data, std::size_t size) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Write appends, so Position is always the count of bytes written so far.
    Data.insert(Data.end(), p, p + size);
  }
  std::uint64_t Position() const override { return Data.size(); }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    // WriteAt only overwrites bytes already written, because memcpy does not grow Data, so offset
    // plus size must stay within its current size.
    std::memcpy(Data.data() + offset, data, size);
  }
};

// Encodes a w x h 24-bit picture whose red steps by 9 per column and whose green steps by 13 per
// row; at the default 24 x 16 the largest values are 207 and 195, so nothing wraps.
Bytes Encoded(const TCodec& codec, int w = 24, int h = 16) {
  TWorkBitmap image =
      Image24(w, h, [](int x, int y) { return MakeRGB(std::uint8_t(x * 9), std::uint8_t(y * 13), 77); });
  TFormatParams params;
  TVectorSink sink;
  // A failed write is reported, but the bytes gathered so far are still returned and the test goes
  // on.
  EXPECT_FALSE(codec.Write(image, nullptr, params, sink).Failed());
  return sink.Data;
}

// Takes its own copy; a keep past the end would pad with zero bytes rather than cut.
Bytes Cut(Bytes b, std::size_t keep) {
  b.resize(keep);
  return b;
}

struct TRead {
  TCodecStatus Status;
  TDecodeTarget Out;
};

// Decodes with default params and limits apart from MaxPixels, and returns both the status and
// whatever the codec left in the target, warnings included.
TRead Read(const TCodec& codec, const Bytes& bytes, std::int64_t maxPixels = kDefaultMaxPixels) {
  TRead r;
  TFormatParams params;
  TLimits limits;
  limits.MaxPixels = maxPixels;
  r.Status = codec.Read(bytes, params, limits, r.Out);
  return r;
}

// A PNG chunk with its CRC (or a wrong one).
Bytes PngChunk(const char* type, const std::string& data, bool goodCrc) {
  std::string c(4, '\0');
  // The chunk length comes first, as four bytes with the most significant first.
  for (int i = 0; i < 4; ++i) c[std::size_t(i)] = char(data.size() >> (8 * (3 - i)));
  c += std::string(type, 4) + data;
  std::uint32_t crc = 0xFFFFFFFF;
  // The CRC covers the type and the data, starting after the four length bytes.
  for (std::size_t i = 4; i < c.size(); ++i) {
    crc ^= std::uint8_t(c[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  // Leaving out the final complement stores the bitwise inverse of the true CRC, so the written
  // value never matches it.
  if (goodCrc) crc = ~crc;
  for (int i = 3; i >= 0; --i) c += char(crc >> (8 * i));
  return Bytes(c.begin(), c.end());
}

TEST(ReadError, EachFaultHasItsCode) {
  const Bytes png = Encoded(PngCodec()), bmp = Encoded(BmpCodec()), gif = Encoded(GifCodec());
  const Bytes jpeg = Encoded(JpegCodec()), tiff = Encoded(TiffCodec()), pcx = Encoded(PcxCodec());
  Bytes pngBadSignature = png, bmpBitCount7 = bmp, tiffBadOrder = tiff;
  pngBadSignature[1] = 'Q';
  // Offset 28 is the low byte of the bit count in the BMP info header, which follows the 14-byte
  // file header.
  bmpBitCount7[28] = 7;
  // The first byte of a TIFF is half of its byte-order mark.
  tiffBadOrder[0] = 'X';
  // Header, screen descriptor and global colour table, without any image.
  const Bytes gifScreenOnly = Cut(gif, 13 + ((gif[10] & 0x80) ? 3u << ((gif[10] & 7) + 1) : 0u));
  // Spaces begin neither a GIF signature nor a JPEG start marker.
  const Bytes junk(150, 0x20);
  struct Case {
    const char* Name;
    const TCodec& Codec;
    Bytes Data;
    TReadError Code;
    // 24 x 16 is 384 pixels, so the cases that pass a limit of 100 exceed it while the file itself
    // is intact.
    std::int64_t MaxPixels = kDefaultMaxPixels;
  } cases[] = {
      {"png bad signature", PngCodec(), pngBadSignature, TReadError::BadSignature},
      {"png cut in the pixel data", PngCodec(), Cut(png, png.size() / 2), TReadError::Truncated},
      {"png over the pixel limit", PngCodec(), png, TReadError::TooLarge, 100},
      {"bmp bit count 7", BmpCodec(), bmpBitCount7, TReadError::Unsupported},
      {"bmp cut in the header", BmpCodec(), Cut(bmp, 20), TReadError::Truncated},
      {"bmp cut in the rows", BmpCodec(), Cut(bmp, bmp.size() - 100), TReadError::Truncated},
      {"gif screen without an image", GifCodec(), gifScreenOnly, TReadError::NoImage},
      {"gif bad signature", GifCodec(), junk, TReadError::BadSignature},
      {"jpeg without a start marker", JpegCodec(), junk, TReadError::BadSignature},
      {"jpeg cut in half", JpegCodec(), Cut(jpeg, jpeg.size() / 2), TReadError::Truncated},
      {"jpeg over the pixel limit", JpegCodec(), jpeg, TReadError::TooLarge, 100},
      {"tiff bad byte order", TiffCodec(), tiffBadOrder, TReadError::BadSignature},
      {"pcx cut in the scan lines", PcxCodec(), Cut(pcx, 200), TReadError::Truncated},
  };
  for (const Case& c : cases) {
    TRead r = Read(c.Codec, c.Data, c.MaxPixels);
    EXPECT_EQ(r.Status.Code, c.Code) << c.Name << ": " << r.Status.Detail;
    // Every failure must carry wording as well as a code.
    EXPECT_FALSE(r.Status.Detail.empty()) << c.Name;
  }
}

// A .png name holding text fails on the signature, and an empty file with an unknown extension is
// Unsupported. A later successful save resets the code to None and Aborting to false.
TEST(ReadError, TheComponentKeepsTheCodeOfTheLastFailure) {
  test::TempDir tmp;
  test::WriteFile(tmp / "a.png", "not a picture at all");
  test::WriteFile(tmp / "b.xyz", "");
  TImageComponent c;
  c.LoadFromFile(tmp / "a.png");
  EXPECT_TRUE(c.Aborting());
  EXPECT_EQ(c.LastErrorCode(), TReadError::BadSignature);
  c.LoadFromFile(tmp / "b.xyz");
  EXPECT_EQ(c.LastErrorCode(), TReadError::Unsupported);
  c.Bitmap() = Image24(3, 3, [](int, int) { return MakeRGB(1, 2, 3); });
  c.SaveToFilePNG(tmp / "c.png");
  EXPECT_FALSE(c.Aborting());
  EXPECT_EQ(c.LastErrorCode(), TReadError::None) << "a success clears the code";
}

TEST(ReadError, NamesAreTheEnumerators) {
  // Only None maps to an empty name.
  EXPECT_STREQ(ReadErrorName(TReadError::None), "");
  EXPECT_STREQ(ReadErrorName(TReadError::Truncated), "Truncated");
  EXPECT_STREQ(ReadErrorName(TReadError::BadSignature), "BadSignature");
  EXPECT_STREQ(ReadErrorName(TReadError::TooLarge), "TooLarge");
  EXPECT_STREQ(ReadErrorName(TReadError::OutOfMemory), "OutOfMemory");
}

TEST(ReadWarning, PngCutAfterTheLastRowIsWholeWithAWarning) {
  const Bytes png = Encoded(PngCodec());
  // IEND is a 12-byte chunk (length, type, no data, CRC), so cutting 12 bytes still leaves every
  // row.
  TRead r = Read(PngCodec(), Cut(png, png.size() - 12));  // IEND gone
  EXPECT_FALSE(r.Status.Failed()) << r.Status.Detail;
  ASSERT_EQ(r.Out.Image.Width(), 24);
  ASSERT_EQ(r.Out.Warnings.size(), 1u);
  EXPECT_NE(r.Out.Warnings[0].find("truncated PNG file"), std::string::npos) << r.Out.Warnings[0];
  // The same bytes with IEND kept.
  EXPECT_TRUE(Read(PngCodec(), png).Out.Warnings.empty()) << "a whole file warns of nothing";
}

TEST(ReadWarning, LibpngWarningsAreKept) {
  // A text chunk with a wrong CRC: libpng drops the chunk, warns, and reads on.
  Bytes png = Encoded(PngCodec());
  // The explicit length of 13 keeps the NUL that separates the keyword from the text; a plain C
  // string would end after 7 characters.
  const Bytes text = PngChunk("tEXt", std::string("Comment\0hello", 13), false);
  // The 33 bytes are the 8-byte signature and the 25-byte IHDR chunk, which is 13 data bytes plus
  // 12 bytes of length, type and CRC.
  png.insert(png.begin() + 33, text.begin(), text.end());  // after the signature and IHDR
  TRead r = Read(PngCodec(), png);
  EXPECT_FALSE(r.Status.Failed()) << r.Status.Detail;
  ASSERT_FALSE(r.Out.Warnings.empty());
  EXPECT_NE(r.Out.Warnings[0].find("PNG warning: "), std::string::npos) << r.Out.Warnings[0];
}

TEST(ReadWarning, LibjpegWarningsAreKept) {
  // Scan data cut short but closed by an end marker: libjpeg warns ("premature
  // end of data segment") and fills the rest, so every row is there.
  Bytes jpeg = Encoded(JpegCodec(), 64, 64);
  // Keeps three quarters of the file, then closes it with the end marker bytes 0xFF 0xD9.
  jpeg.resize(jpeg.size() * 3 / 4);
  jpeg.push_back(0xFF);
  jpeg.push_back(0xD9);
  TRead r = Read(JpegCodec(), jpeg);
  EXPECT_FALSE(r.Status.Failed()) << r.Status.Detail;
  EXPECT_EQ(r.Out.Image.Width(), 64);
  ASSERT_FALSE(r.Out.Warnings.empty());
  EXPECT_NE(r.Out.Warnings[0].find("JPEG warning: "), std::string::npos) << r.Out.Warnings[0];
}

TEST(ReadWarning, AFloodOfWarningsIsCut) {
  TDecodeTarget out;
  // Only an upper bound is checked: 100 warnings leave at most five entries.
  for (int i = 0; i < 100; ++i) AddWarning(out, "again");
  EXPECT_LE(out.Warnings.size(), 5u);
}

}  // namespace
}  // namespace pictaro
