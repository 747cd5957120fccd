/*
 * Moves metadata between a JPEG's application markers and the picture's metadata record, with
 * KindOf as the one classifier both directions share. On reading, the first Exif and first XMP
 * marker fill blocks that are still empty, Photoshop APP13 payloads are joined in order and parsed
 * for IPTC, and an extended XMP packet rebuilt from its parts is merged into the XMP. On writing,
 * markers of other kinds keep their order, each metadata kind is written once from the record
 * where its first marker stood, and kinds the markers lacked are placed after the leading APP0
 * markers.
 */
#include "imaging/formats/jpeg_metadata.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "imaging/exif.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp13 = 0xED;
// A segment's 16-bit length counts its own two bytes, so 65535 - 2 bytes of data fit in one
// marker.
constexpr std::size_t kMaxMarkerData = 65533;
// The explicit length keeps both NUL bytes, which a plain literal constructor would stop before.
constexpr std::string_view kExifSignature{"Exif\0\0", 6};

enum class TKind { None, Exif, Xmp, XmpPart, Photoshop };

bool Starts(const std::vector<std::uint8_t>& data, std::string_view signature) {
  return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// Anything not matched here is None, and JpegMarkersToWrite copies such markers unchanged.
TKind KindOf(const TJpegMarker& m) {
  if (m.Type == kApp1 && IsExifBlock(m.Data)) return TKind::Exif;
  if (m.Type == kApp1 && Starts(m.Data, kXmpSignature)) return TKind::Xmp;
  if (m.Type == kApp1 && Starts(m.Data, kXmpExtensionSignature)) return TKind::XmpPart;
  if (m.Type == kApp13 && Starts(m.Data, kPhotoshopSignature)) return TKind::Photoshop;
  return TKind::None;
}

// Big-endian: bytes 00 00 01 00 give 256.
std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// An extended XMP packet: parts of one GUID that together fill the whole
// announced length exactly once. Empty otherwise.
std::vector<std::uint8_t> ExtendedXmp(const std::vector<TJpegMarker>& markers) {
  // Each part starts with the signature, a 32-byte GUID, the full packet length and this part's
  // offset, both as 4-byte big-endian values.
  constexpr std::size_t kHead = kXmpExtensionSignature.size() + 32 + 8;
  std::string guid;
  std::size_t total = 0, filled = 0;
  std::vector<std::uint8_t> packet;
  std::vector<bool> seen;
  for (const auto& m : markers) {
    // A part with a header but no payload is skipped, not counted.
    if (KindOf(m) != TKind::XmpPart || m.Data.size() <= kHead) continue;
    const std::uint8_t* p = m.Data.data() + kXmpExtensionSignature.size();
    const std::string id(p, p + 32);
    const std::size_t length = Be32(p + 32), offset = Be32(p + 36), size = m.Data.size() - kHead;
    // The first usable part fixes the GUID and length for all the others; a zero or oversized
    // length rejects the packet.
    if (guid.empty()) {
      if (length == 0 || length > kMaxXmpBytes) return {};
      guid = id;
      total = length;
      packet.assign(total, 0);
      seen.assign(total, false);
    }
    // Checking size against total - offset cannot overflow, as offset + size could.
    if (id != guid || length != total || offset > total || size > total - offset) return {};
    // A byte covered twice rejects the packet, so filled == total later means every byte was
    // covered exactly once.
    for (std::size_t i = offset; i < offset + size; ++i) {
      if (seen[i]) return {};
      seen[i] = true;
    }
    std::copy(m.Data.begin() + static_cast<std::ptrdiff_t>(kHead), m.Data.end(),
              packet.begin() + static_cast<std::ptrdiff_t>(offset));
    filled += size;
  }
  // For example, with length 100, parts at offset 0 (60 bytes) and offset 60 (40 bytes) give
  // filled 100; leaving out either part leaves a gap and returns empty.
  if (filled != total) return {};
  return packet;
}

std::vector<std::uint8_t> WithSignature(std::string_view signature, const std::vector<std::uint8_t>& block) {
  std::vector<std::uint8_t> data(signature.begin(), signature.end());
  data.insert(data.end(), block.begin(), block.end());
  return data;
}

}  // namespace

// Exif and XMP already in the record are kept, while IPTC is replaced whenever a Photoshop marker
// exists.
void MetadataFromJpegMarkers(const std::vector<TJpegMarker>& markers, TPictureMetadata& metadata) {
  std::vector<std::uint8_t> photoshop;
  for (const auto& m : markers) {
    switch (KindOf(m)) {
      case TKind::Exif:
        // Only the first Exif marker counts; later ones are ignored.
        if (metadata.Exif.empty())
          metadata.Exif.assign(m.Data.begin() + static_cast<std::ptrdiff_t>(kExifSignature.size()), m.Data.end());
        break;
      case TKind::Xmp:
        if (metadata.Xmp.empty())
          metadata.Xmp.assign(m.Data.begin() + static_cast<std::ptrdiff_t>(kXmpSignature.size()), m.Data.end());
        break;
      case TKind::Photoshop:
        // Resources too long for one marker continue in the next.
        photoshop.insert(photoshop.end(), m.Data.begin() + static_cast<std::ptrdiff_t>(kPhotoshopSignature.size()),
                         m.Data.end());
        break;
      default: break;
    }
  }
  if (!photoshop.empty()) metadata.Iptc = IptcFromPhotoshop(photoshop);
  // Extended parts are only looked at when a main XMP packet exists to merge them into.
  if (!metadata.Xmp.empty()) {
    auto extended = ExtendedXmp(markers);
    if (!extended.empty()) metadata.Xmp = MergeExtendedXmp(metadata.Xmp, extended);
  }
}

bool IsJpegMetadataMarker(const TJpegMarker& marker) { return KindOf(marker) != TKind::None; }

// The Exif, XMP and IPTC blocks come from the record, so an original marker whose block the record
// lacks is dropped.
std::vector<TJpegMarker> JpegMarkersToWrite(const std::vector<TJpegMarker>& markers, const TPictureMetadata& metadata) {
  std::vector<TJpegMarker> out;
  bool exif = false, xmp = false, iptc = false;
  // A block that does not fit in one segment is silently left out.
  auto add = [&](std::uint8_t type, std::vector<std::uint8_t> data) {
    if (data.size() <= kMaxMarkerData) out.push_back(TJpegMarker{type, std::move(data)});
  };
  // The flag is set even when nothing is added, so each kind is emitted at most once, at its first
  // marker.
  auto addExif = [&] {
    if (!exif && !metadata.Exif.empty()) add(kApp1, WithSignature(kExifSignature, metadata.Exif));
    exif = true;
  };
  auto addXmp = [&] {
    if (!xmp && !metadata.Xmp.empty()) add(kApp1, WithSignature(kXmpSignature, metadata.Xmp));
    xmp = true;
  };
  auto addIptc = [&] {
    if (!iptc && !metadata.Iptc.empty()) add(kApp13, PhotoshopWithIptc(metadata.Iptc));
    iptc = true;
  };
  for (const auto& m : markers) {
    switch (KindOf(m)) {
      case TKind::None: out.push_back(m); break;
      case TKind::Exif: addExif(); break;
      case TKind::Xmp: addXmp(); break;
      case TKind::XmpPart: break;  // merged into the record's packet
      case TKind::Photoshop: addIptc(); break;
    }
  }
  // Exif first among the new ones: readers expect it right after APP0.
  const auto at = std::find_if(out.begin(), out.end(), [](const TJpegMarker& m) { return m.Type != 0xE0; });
  // For out = [APP0, COM, APP2], insertAt is 1 and the tail is [COM, APP2].
  const std::size_t insertAt = static_cast<std::size_t>(at - out.begin());
  std::vector<TJpegMarker> tail(out.begin() + static_cast<std::ptrdiff_t>(insertAt), out.end());
  out.resize(insertAt);
  // Only kinds not already placed in the loop are added here, between the APP0 markers and the
  // tail.
  addExif();
  addXmp();
  addIptc();
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace pictaro
