/*
 * Builds the caption fields of TPhotoInfo from a picture's metadata record. ReadExif fills the
 * date, camera, lens and an exposure line, and yields a fallback description. IPTC and XMP supply
 * title and description, and ReadPhotoInfo prefers XMP, then IPTC, then Exif for each. All
 * decoding happens under ExivLock after StartExiv, and every string passes through Trimmed. An
 * exception anywhere yields an empty record, discarding fields already filled.
 */
#include "imaging/photo_info.h"

#include <exiv2/exiv2.hpp>

#include "base/ascii.h"
#include "imaging/exiv_session.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

std::string Trimmed(const std::string& text) {
  const char* space = " \t\r\n";
  const auto b = text.find_first_not_of(space);
  if (b == std::string::npos) return {};
  // Example: "  Canon\0\0 " first becomes "Canon\0\0", then the NUL cut and a second pass give
  // "Canon".
  std::string t = text.substr(b, text.find_last_not_of(space) - b + 1);
  // Fixed-length Exif strings are often padded with NUL bytes.
  if (auto nul = t.find('\0'); nul != std::string::npos) t = Trimmed(t.substr(0, nul));
  return t;
}

// Texts cameras write into ImageDescription when the user wrote none.
bool IsCameraFiller(const std::string& text) {
  // Only exact matches count, compared after trimming.
  for (const char* filler : {"OLYMPUS DIGITAL CAMERA", "SONY DSC", "DIGITAL CAMERA", "Default", "default"})
    if (text == filler) return true;
  return false;
}

// An XMP language alternative ("x-default" first) or plain text.
std::string XmpText(const Exiv2::XmpData& data, const char* key) {
  auto it = data.findKey(Exiv2::XmpKey(key));
  if (it == data.end()) return {};
  if (auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&it->value())) {
    auto d = alt->value_.find("x-default");
    if (d != alt->value_.end()) return Trimmed(d->second);
    // Without an x-default entry, the first entry the value holds is taken.
    return alt->value_.empty() ? std::string() : Trimmed(alt->value_.begin()->second);
  }
  return Trimmed(it->toString());
}

std::string IptcText(const Exiv2::IptcData& data, const char* key) {
  auto it = data.findKey(Exiv2::IptcKey(key));
  return it == data.end() ? std::string() : Trimmed(it->toString());
}

std::string ExifText(const Exiv2::ExifData& data, const char* key, bool printed = false) {
  auto it = data.findKey(Exiv2::ExifKey(key));
  if (it == data.end() || it->count() == 0) return {};
  // printed takes Exiv2's readable form, such as "F2.8" for an aperture, which ReadExif rewrites
  // as "f/2.8".
  return Trimmed(printed ? it->print(&data) : it->toString());
}

// "2024:07:14 18:02:33" as "2024-07-14 18:02".
std::string CaptureDate(const std::string& stored) {
  if (stored.size() < 16 || stored[4] != ':' || stored[7] != ':') return {};
  std::string d = stored.substr(0, 16);
  d[4] = '-';
  d[7] = '-';
  for (char c : d)
    if (!(c >= '0' && c <= '9') && c != '-' && c != ' ' && c != ':') return {};
  // A zeroed stamp gives nothing, so ReadExif falls back to Exif.Image.DateTime.
  return d == "0000-00-00 00:00" ? std::string() : d;
}

void Join(std::string& line, const std::string& piece) {
  if (piece.empty()) return;
  if (!line.empty()) line += " \xC2\xB7 ";  // a middle dot between the pieces
  line += piece;
}

void ReadExif(const std::vector<std::uint8_t>& block, TPhotoInfo& info, std::string* description) {
  if (block.empty() || block.size() > kMaxExifBytes) return;
  Exiv2::ExifData exif;
  // The decode status is not checked; an empty result is what ends the read.
  Exiv2::ExifParser::decode(exif, block.data(), static_cast<std::uint32_t>(block.size()));
  if (exif.empty()) return;
  *description = ExifText(exif, "Exif.Image.ImageDescription");
  if (IsCameraFiller(*description)) description->clear();
  info.Date = CaptureDate(ExifText(exif, "Exif.Photo.DateTimeOriginal"));
  if (info.Date.empty()) info.Date = CaptureDate(ExifText(exif, "Exif.Image.DateTime"));
  const std::string make = ExifText(exif, "Exif.Image.Make");
  const std::string model = ExifText(exif, "Exif.Image.Model");
  // "Canon" and "Canon EOS 80D" read "Canon EOS 80D"; "NIKON CORPORATION" and "NIKON D750" read "NIKON D750".
  const std::string brand = make.substr(0, make.find(' '));
  if (model.empty()) info.Camera = make;
  else if (make.empty() || AsciiLower(model).find(AsciiLower(brand)) != std::string::npos) info.Camera = model;
  else info.Camera = make + " " + model;
  info.Lens = ExifText(exif, "Exif.Photo.LensModel");
  Join(info.Exposure, ExifText(exif, "Exif.Photo.ExposureTime", true));
  std::string f = ExifText(exif, "Exif.Photo.FNumber", true);
  if (!f.empty() && f[0] == 'F') f = "f/" + f.substr(1);
  Join(info.Exposure, f);
  const std::string iso = ExifText(exif, "Exif.Photo.ISOSpeedRatings");
  // The pieces join in the order time, aperture, ISO, focal length, such as "f/2.8 · ISO 200" when
  // the other two are missing. An ISO of "0" is skipped.
  if (!iso.empty() && iso != "0") Join(info.Exposure, "ISO " + iso);
  Join(info.Exposure, ExifText(exif, "Exif.Photo.FocalLength", true));
}

}  // namespace

TPhotoInfo ReadPhotoInfo(const TPictureMetadata& metadata) {
  TPhotoInfo info;
  try {
    std::lock_guard guard(ExivLock());
    StartExiv();
    std::string exifDescription;
    ReadExif(metadata.Exif, info, &exifDescription);
    std::string iptcTitle, iptcDescription;
    if (!metadata.Iptc.empty() && metadata.Iptc.size() <= kMaxIptcBytes) {
      Exiv2::IptcData iptc;
      // IPTC counts only when it is within kMaxIptcBytes and its parse succeeds; otherwise title
      // and description come from XMP or Exif alone.
      if (Exiv2::IptcParser::decode(iptc, metadata.Iptc.data(), static_cast<std::uint32_t>(metadata.Iptc.size())) == 0) {
        iptcTitle = IptcText(iptc, "Iptc.Application2.ObjectName");
        iptcDescription = IptcText(iptc, "Iptc.Application2.Caption");
      }
    }
    std::string xmpTitle, xmpDescription;
    if (!metadata.Xmp.empty() && metadata.Xmp.size() <= kMaxXmpBytes) {
      std::string packet(metadata.Xmp.begin(), metadata.Xmp.end());
      // The packet is cut at the first NUL, as DecodeXmp does for packets padded with NUL bytes.
      if (auto nul = packet.find('\0'); nul != std::string::npos) packet.resize(nul);
      Exiv2::XmpData xmp;
      if (Exiv2::XmpParser::decode(xmp, packet) == 0) {
        xmpTitle = XmpText(xmp, "Xmp.dc.title");
        xmpDescription = XmpText(xmp, "Xmp.dc.description");
      }
    }
    // XMP wins only when non-empty, so an empty XMP title falls back to IPTC even when the packet
    // parsed.
    info.Title = !xmpTitle.empty() ? xmpTitle : iptcTitle;
    info.Description = !xmpDescription.empty() ? xmpDescription
                       : !iptcDescription.empty() ? iptcDescription
                                                  : exifDescription;
    // When the two texts are equal, only the title is kept.
    if (info.Description == info.Title) info.Description.clear();
  } catch (...) {
    return {};  // a block Exiv2 cannot take gives no caption
  }
  return info;
}

}  // namespace pictaro
