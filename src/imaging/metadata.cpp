/*
 * Edits the Exif, XMP and IPTC blocks of a picture's metadata record, and converts them between
 * the containers that formats carry them in. EditPictureMetadata routes each block to its own
 * editor. Exif goes through the byte-level helpers of exif.h, XMP through an Exiv2 decode, edit
 * and encode, and IPTC through a dataset-by-dataset walk that needs no library. Every Exiv2 use
 * here first takes ExivLock, then calls StartExiv, and catches the library's exceptions, so a
 * block the library rejects ends up dropped or unchanged. The remaining functions unwrap or build
 * ISO BMFF Exif items, Photoshop resources and PNG raw-profile text, and read a file's capture
 * date.
 */
#include "imaging/metadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "imaging/exif.h"
#include "imaging/exiv_session.h"

namespace pictaro {

// One mutex for the whole process; EditXmp, MergeExtendedXmp, ExifCaptureDate and ReadPhotoInfo
// hold it across all their Exiv2 work.
std::mutex& ExivLock() {
  static std::mutex lock;
  return lock;
}

void StartExiv() {
  static std::once_flag once;
  // Runs once per process even when several threads reach it, silencing Exiv2's log and
  // initializing its XMP parser before the first decode.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

namespace {

// Exiv2 keys of the XMP properties that say where a picture was taken.
constexpr std::string_view kXmpLocationKeys[] = {
    "Xmp.exif.GPS",           "Xmp.photoshop.City",          "Xmp.photoshop.State",
    "Xmp.photoshop.Country",  "Xmp.iptc.Location",           "Xmp.iptc.CountryCode",
    "Xmp.iptcExt.LocationCreated", "Xmp.iptcExt.LocationShown",
};

// IPTC application record datasets that say where: location code and name,
// city, sublocation, province/state, country code and name.
bool IsIptcLocation(std::uint8_t record, std::uint8_t dataset) {
  // Only the application record matches, so a dataset such as 1:90 from another record is kept.
  if (record != 2) return false;
  switch (dataset) {
    case 26: case 27: case 90: case 92: case 95: case 100: case 101: return true;
    default: return false;
  }
}

bool DecodeXmp(Exiv2::XmpData& data, std::span<const std::uint8_t> xmp) {
  if (xmp.empty() || xmp.size() > kMaxXmpBytes) return false;
  std::string packet(xmp.begin(), xmp.end());
  // A packet padded with NUL bytes (some writers do) ends at the first one.
  if (auto nul = packet.find('\0'); nul != std::string::npos) packet.resize(nul);
  // A packet that parses but holds no property counts as a failure, so EditXmp reports it as
  // unreadable.
  return Exiv2::XmpParser::decode(data, packet) == 0 && !data.empty();
}

std::vector<std::uint8_t> EncodeXmp(const Exiv2::XmpData& data) {
  std::string packet;
  if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat, 0) != 0) return {};
  // The toolkit pads the packet with about 2 KB of spaces for editing in
  // place; a converted picture is written whole, so the padding goes.
  const std::size_t end = packet.rfind("<?xpacket end");
  if (end != std::string::npos) {
    // Keeps one whitespace character after the last content and removes the rest: with the last
    // '>' at 100 and the trailer at 2150, characters 102 to 2149 go. The end == 0 test keeps end -
    // 1 from wrapping.
    const std::size_t keep = packet.find_last_not_of(" \n", end == 0 ? 0 : end - 1);
    if (keep != std::string::npos && keep + 2 < end) packet.erase(keep + 2, end - keep - 2);
  }
  return {packet.begin(), packet.end()};
}

bool StartsWith(const std::string& key, std::string_view prefix) {
  return key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

// Only properties the packet already has are changed; none is added.
void SetIfPresent(Exiv2::XmpData& data, const char* key, int value) {
  auto it = data.findKey(Exiv2::XmpKey(key));
  if (it != data.end()) it->setValue(std::to_string(value));
}

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void EditExif(std::vector<std::uint8_t>& exif, const TMetadataEdit& edit) {
  // A block that IsExifStructure rejects is dropped before any helper walks it.
  if (exif.size() > kMaxExifBytes || !IsExifStructure(exif)) {
    exif.clear();
    return;
  }
  if (edit.Keep == TMetadataKeep::AllButPosition) StripExifGps(exif);
  // The thumbnail shows the picture before conversion: turned, cropped or
  // marked differently from the output, it would mislead.
  DropExifThumbnail(exif);
  if (edit.Upright) SetExifOrientation(exif, 1);
  SetExifPixelSize(exif, edit.Width, edit.Height);
  // In a damaged block directories can overlap, so one edit may undo
  // another: a position or thumbnail still linked takes the block along.
  if ((edit.Keep == TMetadataKeep::AllButPosition && HasExifGps(exif)) || HasExifThumbnail(exif)) {
    exif.clear();
    return;
  }
  exif.resize(ExifUsedSize(exif));
}

}  // namespace

bool EditXmp(std::vector<std::uint8_t>& xmp, const TMetadataEdit& edit) {
  try {
    std::lock_guard guard(ExivLock());
    StartExiv();
    Exiv2::XmpData data;
    if (!DecodeXmp(data, xmp)) return false;
    if (edit.Keep == TMetadataKeep::AllButPosition) {
      for (auto it = data.begin(); it != data.end();) {
        const std::string key = it->key();
        const bool location = std::any_of(std::begin(kXmpLocationKeys), std::end(kXmpLocationKeys),
                                          [&](std::string_view k) { return StartsWith(key, k); });
        // Keys match by prefix, so "Xmp.exif.GPS" also removes Xmp.exif.GPSLatitude. Since erase
        // returns the next element, the iterator advances by itself only past a kept property.
        it = location ? data.erase(it) : it + 1;
      }
    }
    if (edit.Upright) SetIfPresent(data, "Xmp.tiff.Orientation", 1);
    // A zero in either value leaves all four stored dimensions as they were.
    if (edit.Width > 0 && edit.Height > 0) {
      SetIfPresent(data, "Xmp.exif.PixelXDimension", edit.Width);
      SetIfPresent(data, "Xmp.exif.PixelYDimension", edit.Height);
      SetIfPresent(data, "Xmp.tiff.ImageWidth", edit.Width);
      SetIfPresent(data, "Xmp.tiff.ImageLength", edit.Height);
    }
    auto encoded = EncodeXmp(data);
    if (encoded.empty()) return false;
    // xmp is replaced only after a successful encode, so a false return always leaves the original
    // bytes in place.
    xmp = std::move(encoded);
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<std::uint8_t> MergeExtendedXmp(std::span<const std::uint8_t> main, std::span<const std::uint8_t> extended) {
  // This copy, made first, is what every failure path gives back, whether it returns or throws.
  std::vector<std::uint8_t> result(main.begin(), main.end());
  try {
    std::lock_guard guard(ExivLock());
    StartExiv();
    Exiv2::XmpData whole, more;
    if (!DecodeXmp(whole, main) || !DecodeXmp(more, extended)) return result;
    for (const auto& datum : more) whole.add(datum);
    auto note = whole.findKey(Exiv2::XmpKey("Xmp.xmpNote.HasExtendedXMP"));
    // The merged packet is whole, so the note announcing an extended part is removed.
    if (note != whole.end()) whole.erase(note);
    auto encoded = EncodeXmp(whole);
    // A merge that fails to encode or exceeds kMaxXmpBytes keeps the main packet alone.
    if (!encoded.empty() && encoded.size() <= kMaxXmpBytes) result = std::move(encoded);
  } catch (...) {
  }
  return result;
}

std::vector<std::uint8_t> FilterIptc(std::span<const std::uint8_t> iptc, bool removeLocation) {
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  // Each dataset is the 0x1C marker, record, dataset and a two-byte length. The walk ends at the
  // first byte that is not a marker, so trailing padding is not copied.
  while (pos + 5 <= iptc.size() && iptc[pos] == 0x1C) {
    const std::size_t start = pos;
    const std::uint8_t record = iptc[pos + 1], dataset = iptc[pos + 2];
    std::size_t length = std::size_t(iptc[pos + 3]) << 8 | iptc[pos + 4];
    pos += 5;
    if (length & 0x8000) {
      // Extended dataset: the low bits count the length bytes that follow.
      const std::size_t bytes = length & 0x7FFF;
      // A length field of 0x8004 reads the next four bytes as the real length; a count of 0 or
      // over 4 stops the walk. pos never passes the size here, so the subtraction cannot wrap.
      if (bytes == 0 || bytes > 4 || bytes > iptc.size() - pos) break;
      length = 0;
      for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | iptc[pos + i];
      pos += bytes;
    }
    // A length running past the end stops the walk, so the output keeps only the datasets before
    // the damaged one.
    if (length > iptc.size() - pos) break;
    pos += length;
    if (!(removeLocation && IsIptcLocation(record, dataset)))
      out.insert(out.end(), iptc.begin() + static_cast<std::ptrdiff_t>(start), iptc.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  return out;
}

void EditPictureMetadata(TPictureMetadata& metadata, const TMetadataEdit& edit) {
  if (edit.Keep == TMetadataKeep::Nothing) {
    metadata.Exif.clear();
    metadata.Xmp.clear();
    metadata.Iptc.clear();
    return;
  }
  if (!metadata.Exif.empty()) EditExif(metadata.Exif, edit);
  // A packet that EditXmp cannot handle is dropped rather than written unedited.
  if (!metadata.Xmp.empty() && !EditXmp(metadata.Xmp, edit)) metadata.Xmp.clear();
  if (!metadata.Iptc.empty())
    metadata.Iptc = metadata.Iptc.size() > kMaxIptcBytes
                        ? std::vector<std::uint8_t>{}
                        : FilterIptc(metadata.Iptc, edit.Keep == TMetadataKeep::AllButPosition);
}

std::vector<std::uint8_t> ExifFromIsoBmffItem(std::span<const std::uint8_t> item) {
  if (item.size() < 4) return {};
  const std::uint32_t offset = (std::uint32_t(item[0]) << 24) | (std::uint32_t(item[1]) << 16) |
                               (std::uint32_t(item[2]) << 8) | std::uint32_t(item[3]);
  // size is at least 4 here, so size - 4 cannot wrap; an offset of exactly size - 4 yields an
  // empty block.
  if (offset > item.size() - 4) return {};
  auto block = item.subspan(4 + offset);
  // Example: a 14-byte item with offset 0 leaves 10 bytes; if they begin with "Exif\0\0", the 4
  // bytes after it are returned.
  if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) block = block.subspan(6);
  return {block.begin(), block.end()};
}

std::vector<std::uint8_t> IptcFromPhotoshop(std::span<const std::uint8_t> resources) {
  if (resources.size() >= kPhotoshopSignature.size() &&
      std::memcmp(resources.data(), kPhotoshopSignature.data(), kPhotoshopSignature.size()) == 0)
    resources = resources.subspan(kPhotoshopSignature.size());
  std::size_t pos = 0;
  // Twelve bytes is the smallest resource: the signature, a two-byte id, a two-byte empty name and
  // the four-byte size.
  while (pos + 12 <= resources.size() && std::memcmp(resources.data() + pos, "8BIM", 4) == 0) {
    const unsigned id = unsigned(resources[pos + 4]) << 8 | resources[pos + 5];
    // A Pascal name padded to an even length, length byte included.
    std::size_t name = 1 + std::size_t(resources[pos + 6]);
    // A name length byte of 0 takes 2 bytes; one of 3 takes 4.
    name += name & 1;
    pos += 6 + name;
    if (pos + 4 > resources.size()) break;
    const std::size_t size = Be32(resources.data() + pos);
    pos += 4;
    if (size > resources.size() - pos) break;
    if (id == 0x0404) return {resources.begin() + static_cast<std::ptrdiff_t>(pos),
                              resources.begin() + static_cast<std::ptrdiff_t>(pos + size)};
    // Resource data is padded to an even length, and the size field does not count the pad.
    pos += size + (size & 1);
  }
  return {};
}

std::vector<std::uint8_t> PhotoshopWithIptc(std::span<const std::uint8_t> iptc) {
  const auto size = static_cast<std::uint32_t>(iptc.size());
  const std::uint8_t header[] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0,
                                 std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)};
  std::vector<std::uint8_t> out(kPhotoshopSignature.size() + sizeof header + iptc.size());
  std::memcpy(out.data(), kPhotoshopSignature.data(), kPhotoshopSignature.size());
  std::memcpy(out.data() + kPhotoshopSignature.size(), header, sizeof header);
  if (!iptc.empty()) std::memcpy(out.data() + kPhotoshopSignature.size() + sizeof header, iptc.data(), iptc.size());
  // The size field holds the unpadded length, and the pad byte keeps the resource even, as
  // IptcFromPhotoshop expects when it skips.
  if (size & 1) out.push_back(0);
  return out;
}

std::vector<std::uint8_t> DecodeRawProfile(std::string_view text, std::size_t maxBytes) {
  auto space = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; };
  std::size_t pos = 0;
  while (pos < text.size() && space(text[pos])) ++pos;
  while (pos < text.size() && text[pos] != '\n') ++pos;  // the profile name, a line ("IPTC profile")
  while (pos < text.size() && space(text[pos])) ++pos;
  std::size_t length = 0;
  bool digits = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    length = length * 10 + std::size_t(text[pos] - '0');
    digits = true;
    if (length > maxBytes) return {};
  }
  if (!digits) return {};
  std::vector<std::uint8_t> out;
  // The reservation is capped at what the text could hold, so a large declared count in a short
  // text allocates little.
  out.reserve(std::min(length, text.size() / 2));
  int high = -1;
  // Decoding stops once the declared count is reached, and any text after that is ignored.
  // Whitespace is skipped even between the two digits of one byte.
  for (; pos < text.size() && out.size() < length; ++pos) {
    const char c = text[pos];
    if (space(c)) continue;
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return {};
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  // Fewer digits than the declared count means damage. Example: "\nIPTC profile\n
  // 3\n1c0201\n" gives 0x1C, 0x02, 0x01.
  if (out.size() != length) return {};
  return out;
}

std::string EncodeRawProfile(std::string_view name, std::span<const std::uint8_t> bytes) {
  static const char kHex[] = "0123456789abcdef";
  // Example: name "iptc" with bytes 1C 02 01 gives "\niptc\n       3\n1c0201\n", which
  // DecodeRawProfile reads back. The count is right-aligned in eight columns, and each hex line
  // holds 36 bytes.
  std::string text = "\n" + std::string(name) + "\n";
  const std::string count = std::to_string(bytes.size());
  text += std::string(count.size() < 8 ? 8 - count.size() : 0, ' ') + count;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 36 == 0) text += '\n';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  text += '\n';
  return text;
}

std::optional<std::string> ExifCaptureDate(const std::string& path) {
  std::lock_guard guard(ExivLock());
  StartExiv();
  try {
    auto image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return std::nullopt;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (it == exif.end()) return std::nullopt;
    const std::string v = it->toString();  // "YYYY:MM:DD HH:MM:SS"
    // Only the date part is checked: "2024:07:14 18:02:33" gives "2024-07-14", and the time is
    // ignored.
    if (v.size() < 10 || v[4] != ':' || v[7] != ':') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
      if (v[i] < '0' || v[i] > '9') return std::nullopt;
    if (v.substr(0, 4) == "0000") return std::nullopt;  // cameras without a clock write zeros
    return v.substr(0, 4) + "-" + v.substr(5, 2) + "-" + v.substr(8, 2);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace pictaro
