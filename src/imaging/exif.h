#pragma once
// A small, bounds-checked editor of an Exif block: the data of a JPEG's
// "Exif" APP1 marker, or the bare TIFF structure a PNG eXIf chunk or the
// picture's metadata record holds (every function takes both). It reads and
// rewrites the camera orientation, the stored pixel size, removes the GPS
// position and the thumbnail. Edits happen in place, so maker notes and
// their internal offsets survive. Every offset is checked against the
// block; a damaged block is left as it is.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/format_params.h"

namespace pictaro {

// True when the marker data starts with "Exif\0\0".
bool IsExifBlock(std::span<const std::uint8_t> data);
// Whether the block holds a TIFF header and a readable IFD0.
bool IsExifStructure(std::span<const std::uint8_t> data);
// The orientation tag (1..8) of IFD0, when present and valid.
std::optional<int> ExifOrientation(std::span<const std::uint8_t> data);
// Rewrites an existing orientation tag in place; false when there is none.
bool SetExifOrientation(std::vector<std::uint8_t>& data, int orientation);
// Unlinks the GPS IFD from IFD0 and overwrites its entries and values with
// zeros, so no position stays in the file. False when there was none.
bool StripExifGps(std::vector<std::uint8_t>& data);
// Whether IFD0 links a GPS IFD.
bool HasExifGps(std::span<const std::uint8_t> data);
// Rewrites PixelXDimension and PixelYDimension of the Exif IFD where they
// exist (a SHORT entry keeps its old value when the size does not fit).
void SetExifPixelSize(std::vector<std::uint8_t>& data, int width, int height);
// Whether IFD0 links a next directory (IFD1, the embedded thumbnail).
bool HasExifThumbnail(std::span<const std::uint8_t> data);
// Unlinks IFD1 and blanks its entries, values and thumbnail data. False
// when there was none.
bool DropExifThumbnail(std::vector<std::uint8_t>& data);
// The length the block needs: up to the end of the last directory or value
// IFD0, the Exif, Interop and GPS directories still use, so blanked parts at
// the end can be cut off. The whole size when a thumbnail is linked or the
// block is not understood.
std::size_t ExifUsedSize(std::span<const std::uint8_t> data);

// The Exif marker among kept JPEG markers, or null.
TJpegMarker* FindExifMarker(std::vector<TJpegMarker>& markers);
const TJpegMarker* FindExifMarker(const std::vector<TJpegMarker>& markers);

}  // namespace pictaro
