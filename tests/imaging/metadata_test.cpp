// The metadata editor on hand-made blocks: Exif thumbnail and pixel size,
// XMP and IPTC location removal, Photoshop resources, PNG raw profile
// texts and extended XMP in JPEG markers.
#include <gtest/gtest.h>

#include <string>

#include "imaging/exif.h"
#include "imaging/formats/jpeg_metadata.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

// Copies text to bytes and back one char per byte, so blocks can be built from literals and
// searched with std::string::find.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// A little-endian Exif block: IFD0 (orientation 6, Exif pointer), the Exif
// IFD (PixelXDimension SHORT 64, PixelYDimension LONG 48), then IFD1 with a
// 10-byte "thumbnail" at the very end.
std::vector<std::uint8_t> ExifWithThumbnail() {
  // A little-endian TIFF header whose first IFD starts at offset 8. Each IFD below takes 30 bytes:
  // a 2-byte count, two 12-byte entries and a 4-byte next-IFD offset.
  std::vector<std::uint8_t> t{'I', 'I', 42, 0, 8, 0, 0, 0};
  // u16 writes the low byte first, and u32 writes its low half first. So a SHORT value written
  // with u32 lands in the first two bytes of its 4-byte value field.
  auto u16 = [&](unsigned v) { t.push_back(std::uint8_t(v)), t.push_back(std::uint8_t(v >> 8)); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  // IFD0 at 8: 2 entries, 30 bytes -> Exif IFD at 38.
  u16(2);
  // Entry layout is tag, type (3 SHORT, 4 LONG), count 1, then the value. The Exif pointer 38 is 8
  // + 30.
  u16(0x0112), u16(3), u32(1), u32(6);
  u16(0x8769), u16(4), u32(1), u32(38);
  // The next-IFD link of IFD0 points at IFD1 (38 + 30 = 68). Cutting IFD1 therefore leaves exactly
  // 68 bytes.
  u32(68);  // IFD1
  // Exif IFD at 38: 2 entries, 30 bytes -> IFD1 at 68.
  u16(2);
  // This entry's value field is at 38 + 2 + 8 = 48, and the next one's is at 38 + 2 + 12 + 8 = 60.
  // The test reads those bytes directly.
  u16(0xA002), u16(3), u32(1), u32(64);
  u16(0xA003), u16(4), u32(1), u32(48);
  u32(0);
  // IFD1 at 68: 2 entries, 30 bytes -> thumbnail at 98.
  u16(2);
  // Thumbnail offset 98 (68 + 30) and length 10, so the block ends at 108 with the thumbnail last.
  u16(0x0201), u16(4), u32(1), u32(98);
  u16(0x0202), u16(4), u32(1), u32(10);
  u32(0);
  for (char c : std::string("THUMBNAIL!")) t.push_back(std::uint8_t(c));
  return t;
}

TEST(MetadataEdit, ExifLosesItsThumbnailAndTakesTheWrittenSize) {
  TPictureMetadata m;
  m.Exif = ExifWithThumbnail();
  ASSERT_TRUE(HasExifThumbnail(m.Exif));
  TMetadataEdit edit;
  edit.Upright = true;
  // Orientation 6 turned upright swaps the axes. The written size is 48 by 64, not the stored 64
  // by 48.
  edit.Width = 48;
  edit.Height = 64;
  EditPictureMetadata(m, edit);
  EXPECT_FALSE(HasExifThumbnail(m.Exif));
  EXPECT_EQ(m.Exif.size(), 68u + 0) << "IFD1 and the thumbnail are cut off the end";
  EXPECT_EQ(Text(m.Exif).find("THUMB"), std::string::npos);
  EXPECT_EQ(ExifOrientation(m.Exif), 1);
  // Little-endian, so the low byte of each value field holds the whole value for sizes under 256.
  EXPECT_EQ(m.Exif[38 + 2 + 8], 48);  // PixelXDimension (SHORT)
  EXPECT_EQ(m.Exif[38 + 2 + 12 + 8], 64);  // PixelYDimension (LONG)
  // A size that a SHORT cannot hold leaves that entry as it was.
  edit.Width = 70000;
  EditPictureMetadata(m, edit);
  EXPECT_EQ(m.Exif[38 + 2 + 8], 48);
}

// A damaged block the fuzzer found, whose Exif directory overlaps IFD0:
// writing the pixel size put a thumbnail link back after it was removed.
// An edited block never links a thumbnail or, without the position, GPS.
TEST(MetadataEdit, OverlappingDirectoriesCannotBringTheThumbnailBack) {
  const std::string hex =
      "4d4d002a0000004200000007000000b68769000400000001000000be8825000400000001020000000700000000b66904"
      "8700000001000000be88250004000000010000030000016e000300020000000245000000000400050000000300000186"
      "000000000000000100000033000000010000000000000001000000020000000100000015000000010000000000000001"
      "0006010300030000000100060000011a0005feffffffffffff7f010008000b010f000200000005000000920110000200"
      "00000500000098011203000000000100060000011a0005000000010000009e011b000500000001000000a60128000043"
      "616d390000000000010000000100000001000000014a6f20446f650000286329204a6f00000007900000070000000430"
      "32333290030002f4f4f4f4f4f4f4f4f4f40000001400000118910100070000000401020300a0000007000000043032ca"
      "30a001000300000001ffff000018000000a002000300d97b1d00406000000000f10008ffc40014100100000000000000"
      "000000000000000000ffc400160101010100000000000000000000000000000708ffc400141101000000000000000000"
      "0000000000000000000000000000000008ffc400141001000000000000000000000000000000000000000708ffc40014"
      "110100000000000000000000000000000000ffda000c03010002110311003f009c90f66f00001fffd900";
  std::vector<std::uint8_t> block;
  // Two hex digits per byte. A trailing single digit is skipped by the i + 1 < size bound.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) block.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  TPictureMetadata m;
  m.Exif = block;
  TMetadataEdit edit;
  // AllButPosition is what makes the GPS check below apply.
  edit.Keep = TMetadataKeep::AllButPosition;
  edit.Upright = true;
  edit.Width = 640;
  edit.Height = 480;
  EditPictureMetadata(m, edit);
  EXPECT_FALSE(HasExifThumbnail(m.Exif));
  EXPECT_FALSE(HasExifGps(m.Exif));
}

TEST(MetadataEdit, KeepZeroEmptiesEveryBlockButTheColourProfile) {
  // Fields in order are the colour profile, Exif, XMP and an IPTC dataset. Only the first survives
  // Keep Nothing.
  TPictureMetadata m{Bytes("icc"), ExifWithThumbnail(), Bytes("<x/>"), Bytes("\x1C\x02\x05\x00\x01X")};
  TMetadataEdit edit;
  edit.Keep = TMetadataKeep::Nothing;
  EditPictureMetadata(m, edit);
  EXPECT_EQ(m, (TPictureMetadata{Bytes("icc"), {}, {}, {}}));
}

TEST(MetadataEdit, UnreadableBlocksAreDropped) {
  TPictureMetadata m{{}, Bytes("not a TIFF structure"), Bytes("<x:xmpmeta <<< broken"), {}};
  // A default edit still parses each block. Exif and XMP that fail to parse come back empty rather
  // than copied through.
  EditPictureMetadata(m, TMetadataEdit{});
  EXPECT_TRUE(m.Exif.empty());
  EXPECT_TRUE(m.Xmp.empty());
}

// Location fields (GPS, city, state, country, IPTC location structures) are mixed with camera,
// date, title, creator and size fields. One edit can then be checked for both removal and
// retention.
constexpr std::string_view kXmp = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"
  xmlns:exif="http://ns.adobe.com/exif/1.0/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
  xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
  xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
  xmlns:Iptc4xmpExt="http://iptc.org/std/Iptc4xmpExt/2008-02-29/"
  exif:GPSLatitude="48,51.0N" exif:GPSLongitude="2,21.0E" exif:PixelXDimension="64" exif:PixelYDimension="48"
  exif:DateTimeOriginal="2024-05-06T07:08:09" tiff:Orientation="6" tiff:ImageWidth="64" tiff:ImageLength="48"
  tiff:Make="Acme" photoshop:City="Paris" photoshop:State="IDF" photoshop:Country="France"
  Iptc4xmpCore:Location="Old town" Iptc4xmpCore:CountryCode="FR">
 <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Evening</rdf:li></rdf:Alt></dc:title>
 <dc:creator><rdf:Seq><rdf:li>Jo Doe</rdf:li></rdf:Seq></dc:creator>
 <Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType="Resource">
  <Iptc4xmpExt:City>Paris</Iptc4xmpExt:City></rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated>
 <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType="Resource">
  <Iptc4xmpExt:Sublocation>Louvre</Iptc4xmpExt:Sublocation></rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>
</rdf:Description></rdf:RDF></x:xmpmeta>)";

TEST(MetadataEdit, XmpWithoutPositionKeepsCameraDateAndCreator) {
  auto xmp = Bytes(kXmp);
  TMetadataEdit edit;
  edit.Keep = TMetadataKeep::AllButPosition;
  edit.Upright = true;
  edit.Width = 48;
  edit.Height = 64;
  ASSERT_TRUE(EditXmp(xmp, edit));
  const std::string out = Text(xmp);
  // The closing quote in "FR\"" ties the search to the CountryCode value.
  for (const char* gone : {"GPSLatitude", "GPSLongitude", "Paris", "IDF", "France", "Old town", "FR\"", "Louvre",
                           "LocationCreated", "LocationShown"})
    EXPECT_EQ(out.find(gone), std::string::npos) << gone << "\n" << out;
  // Orientation is rewritten to 1, and both the exif and tiff size pairs take the edit's 48 by 64.
  for (const char* kept : {"Evening", "Jo Doe", "Acme", "2024-05-06T07:08:09", "tiff:Orientation=\"1\"",
                           "exif:PixelXDimension=\"48\"", "exif:PixelYDimension=\"64\"", "tiff:ImageWidth=\"48\"",
                           "tiff:ImageLength=\"64\""})
    EXPECT_NE(out.find(kept), std::string::npos) << kept << "\n" << out;
  // The output may grow by at most 600 bytes over the input, which rules out appended padding.
  EXPECT_LT(out.size(), kXmp.size() + 600) << "no editing padding";
}

TEST(MetadataEdit, IptcLosesExactlyTheLocationDatasets) {
  // One IPTC dataset: marker 0x1C, record, dataset number, a big-endian 2-byte length, then the
  // value. Values here stay under 32768 bytes.
  auto dataset = [](int record, int number, std::string value) {
    std::string d{'\x1C', char(record), char(number), char(value.size() >> 8), char(value.size())};
    return d + value;
  };
  const std::string kept = dataset(1, 90, "\x1B%G") + dataset(2, 5, "Evening") + dataset(2, 80, "Jo Doe") +
                           dataset(2, 116, "(c) Jo") + dataset(2, 55, "20240506");
  std::string all = kept;
  // Datasets 2:26, 27, 90, 92, 95, 100 and 101 are the ones FilterIptc with true must drop.
  for (int n : {26, 27, 90, 92, 95, 100, 101}) all += dataset(2, n, "where " + std::to_string(n));
  // An extended dataset: 0x8004 says four length bytes follow.
  const std::string extended = std::string("\x1C\x02\x78\x80\x04\x00\x00\x00\x03", 9) + "abc";
  // With true the location datasets go and everything else, the extended one included, stays in
  // order. With false the input comes back unchanged.
  EXPECT_EQ(Text(FilterIptc(Bytes(all + extended), true)), kept + extended);
  EXPECT_EQ(Text(FilterIptc(Bytes(all), false)), all);
  // Damage ends the records: a length past the end, a stray byte.
  EXPECT_EQ(Text(FilterIptc(Bytes(kept + std::string("\x1C\x02\x05\x7F\xFF", 5) + "short"), false)), kept);
  // "junk" does not start with 0x1C, so reading stops there and the second copy of kept is lost.
  EXPECT_EQ(Text(FilterIptc(Bytes(kept + "junk" + kept), false)), kept);
}

TEST(MetadataContainers, PhotoshopResourcesAndRawProfilesRoundTrip) {
  // An 8-byte dataset with a 3-byte value makes the resource data length odd.
  const auto iptc = Bytes(std::string("\x1C\x02\x05\x00\x03odd", 8));
  const auto resources = PhotoshopWithIptc(iptc);
  EXPECT_EQ(resources.size() % 2, 0u) << "odd resources are padded";
  EXPECT_EQ(IptcFromPhotoshop(resources), iptc);
  // Another resource with a name before the IPTC one.
  // Name "ab": length byte and two letters, padded to four.
  std::string other = std::string("8BIM\x03\xED\x02" "ab\x00\x00\x00\x00\x02xy", 16);
  // begin() + 14 drops the leading signature from resources, so the IPTC resource now follows the
  // extra one.
  std::string withOther = std::string(kPhotoshopSignature) + other +
                          std::string(resources.begin() + 14, resources.end());
  EXPECT_EQ(IptcFromPhotoshop(Bytes(withOther)), iptc);
  // Resource 0x0404 announces 0xFFFFFFFF data bytes with none present, so no IPTC is returned.
  EXPECT_TRUE(IptcFromPhotoshop(Bytes(std::string(kPhotoshopSignature) + "8BIM\x04\x04\x00\x00\xFF\xFF\xFF\xFF")).empty());

  const std::vector<std::uint8_t> exif{'M', 'M', 0, 42, 0, 0, 0, 8, 0xAB};
  const std::string text = EncodeRawProfile("exif", exif);
  // The text holds a newline, the name, the byte count right-aligned in 8 columns, then lowercase
  // hex for the 9 bytes.
  EXPECT_EQ(text, "\nexif\n       9\n4d4d002a00000008ab\n");
  EXPECT_EQ(DecodeRawProfile(text, 100), exif);
  // The second argument caps the decoded size, and 9 bytes exceed a cap of 8.
  EXPECT_TRUE(DecodeRawProfile(text, 8).empty()) << "longer than allowed";
  EXPECT_EQ(DecodeRawProfile("\nIPTC profile\n       2\n1c02", 100), (std::vector<std::uint8_t>{0x1C, 0x02}))
      << "exiftool names it in two words";
  EXPECT_TRUE(DecodeRawProfile("\nexif\n       9\n4d4d002a00", 100).empty()) << "fewer bytes than announced";
  EXPECT_TRUE(DecodeRawProfile("\nexif\n       2\n4zzz", 100).empty());
  EXPECT_TRUE(DecodeRawProfile("", 100).empty());
}

// An XMP packet too large for one APP1 marker: the rest in two extended
// parts (given in reverse order), merged into the record's packet.
TEST(JpegMetadata, ExtendedXmpIsMergedAndNotWrittenAgain) {
  const std::string guid(32, 'A');
  const std::string main = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                           R"(<rdf:Description rdf:about="" xmlns:xmpNote="http://ns.adobe.com/xmp/note/")"
                           R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmpNote:HasExtendedXMP=")" + guid +
                           R"(" dc:format="image/jpeg"/></rdf:RDF></x:xmpmeta>)";
  const std::string extended = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                               R"(<rdf:Description rdf:about="" xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/")"
                               R"( photoshop:History="long story"/></rdf:RDF></x:xmpmeta>)";
  // Each extension part is the signature, the 32-character GUID, the full extended length and this
  // part's offset as big-endian 4-byte values, then the slice.
  auto part = [&](std::size_t offset, std::size_t size) {
    std::string d = std::string(kXmpExtensionSignature) + guid;
    for (std::size_t v : {extended.size(), offset})
      for (int s = 24; s >= 0; s -= 8) d += char(v >> s);
    return TJpegMarker{0xE1, Bytes(d + extended.substr(offset, size))};
  };
  const std::size_t half = extended.size() / 2;
  // The second half comes before the first, so merging must place parts by offset, not by arrival.
  std::vector<TJpegMarker> markers{TJpegMarker{0xE1, Bytes(std::string(kXmpSignature) + main)},
                                   part(half, extended.size() - half), part(0, half)};
  TPictureMetadata m;
  MetadataFromJpegMarkers(markers, m);
  const std::string xmp = Text(m.Xmp);
  EXPECT_NE(xmp.find("long story"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("image/jpeg"), std::string::npos) << xmp;
  EXPECT_EQ(xmp.find("HasExtendedXMP"), std::string::npos) << xmp;
  // With the extension merged into m.Xmp, only one metadata marker is produced for writing.
  const auto written = JpegMarkersToWrite(markers, m);
  ASSERT_EQ(written.size(), 1u) << "one XMP marker, no extension parts";
  EXPECT_TRUE(IsJpegMetadataMarker(written[0]));

  // A missing part: the main packet alone.
  markers.pop_back();
  TPictureMetadata partial;
  MetadataFromJpegMarkers(markers, partial);
  EXPECT_EQ(Text(partial.Xmp), main);
}

}  // namespace
}  // namespace pictaro
