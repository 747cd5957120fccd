#pragma once
// Editing the Exif, XMP and IPTC blocks of a picture's metadata record before
// they are written: what is kept (all, all but the positions, nothing), and
// the values that must follow the picture (orientation after turning, pixel
// size, no stale thumbnail). Format-neutral: every reader fills the record
// and every writer that can hold a block embeds it.
//
// The helpers below also decode and encode the containers formats wrap the
// blocks in (Photoshop image resources, PNG "Raw profile" texts). All of them
// take arbitrary bytes: sizes are bounded, damaged blocks are dropped, and
// nothing throws.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/format_params.h"

namespace pictaro {

// Largest blocks taken from a file or handed to a writer.
inline constexpr std::size_t kMaxExifBytes = 1 << 20;
inline constexpr std::size_t kMaxXmpBytes = 4 << 20;
inline constexpr std::size_t kMaxIptcBytes = 1 << 20;

// JPEG APP1 signatures of an XMP packet and of a part of an extended one.
inline constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kXmpExtensionSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
// JPEG APP13 signature of Photoshop image resources.
inline constexpr std::string_view kPhotoshopSignature{"Photoshop 3.0\0", 14};

// Which Exif, XMP and IPTC information a picture keeps (the batch run takes
// it from the preset's KeepMetadata, see core/batch/engine_modes.h).
enum class TMetadataKeep {
  Nothing,         // every block dropped
  All,             // everything kept
  AllButPosition,  // everything but where the picture was taken
};

struct TMetadataEdit {
  TMetadataKeep Keep = TMetadataKeep::All;
  bool Upright = false;  // the pixels were turned as the camera orientation said
  int Width = 0;         // the pixel size written (0: leave the stored size)
  int Height = 0;
};

// Applies `edit` to the Exif, XMP and IPTC blocks (the ICC profile is left
// alone). A block that cannot be read, or that still holds a position after
// the removal when positions must go, is dropped.
void EditPictureMetadata(TPictureMetadata& metadata, const TMetadataEdit& edit);

// The edits on one block each, for the functions above and for tests.
// Returns false (and leaves the data) when the XMP packet cannot be parsed.
bool EditXmp(std::vector<std::uint8_t>& xmp, const TMetadataEdit& edit);
// The IPTC datasets without the location ones (2:26, 2:27, 2:90, 2:92, 2:95,
// 2:100, 2:101) when `removeLocation`; stops at the first damaged dataset.
std::vector<std::uint8_t> FilterIptc(std::span<const std::uint8_t> iptc, bool removeLocation);
// The main XMP packet with the properties of the extended packet merged
// in; the main packet unchanged when either cannot be parsed.
std::vector<std::uint8_t> MergeExtendedXmp(std::span<const std::uint8_t> main, std::span<const std::uint8_t> extended);

// The TIFF-structured Exif block of a HEIF/AVIF "Exif" item or a JPEG XL
// "Exif" box: behind a 4-byte big-endian offset to the TIFF header (and a
// "Exif\0\0" some writers leave there). Empty when the offset is damaged.
std::vector<std::uint8_t> ExifFromIsoBmffItem(std::span<const std::uint8_t> item);

// The IPTC resource (0x0404) of Photoshop image resources, with or without
// the "Photoshop 3.0\0" signature in front; empty when there is none.
std::vector<std::uint8_t> IptcFromPhotoshop(std::span<const std::uint8_t> resources);
// "Photoshop 3.0\0" followed by one IPTC resource holding `iptc`.
std::vector<std::uint8_t> PhotoshopWithIptc(std::span<const std::uint8_t> iptc);

// The bytes of an ImageMagick "Raw profile type ..." PNG text: a line with
// the profile name, the byte count, then the bytes in hex. Empty when the
// text is damaged or longer than `maxBytes`.
std::vector<std::uint8_t> DecodeRawProfile(std::string_view text, std::size_t maxBytes);
// The same text for `bytes`, readable by ImageMagick and exiftool.
std::string EncodeRawProfile(std::string_view name, std::span<const std::uint8_t> bytes);

// The date a photo was taken, "YYYY-MM-DD", from the Exif DateTimeOriginal
// of the file at `path` (any format Exiv2 reads); nothing when the file has
// none, or a damaged one. Never throws.
std::optional<std::string> ExifCaptureDate(const std::string& path);

}  // namespace pictaro
