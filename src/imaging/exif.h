#pragma once
// A small, bounds-checked editor of the Exif block of a JPEG (the data of
// its "Exif" APP1 marker): reads and rewrites the camera orientation, and
// removes the GPS position. Every offset is checked against the block; a
// damaged block is left as it is.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/format_params.h"

namespace pictaro {

// True when the marker data starts with "Exif\0\0".
bool IsExifBlock(std::span<const std::uint8_t> data);
// The orientation tag (1..8) of IFD0, when present and valid.
std::optional<int> ExifOrientation(std::span<const std::uint8_t> data);
// Rewrites an existing orientation tag in place; false when there is none.
bool SetExifOrientation(std::vector<std::uint8_t>& data, int orientation);
// Unlinks the GPS IFD from IFD0 and overwrites its entries and values with
// zeros, so no position stays in the file. False when there was none.
bool StripExifGps(std::vector<std::uint8_t>& data);
// Whether IFD0 links a GPS IFD.
bool HasExifGps(std::span<const std::uint8_t> data);

// The Exif marker among kept JPEG markers, or null.
TJpegMarker* FindExifMarker(std::vector<TJpegMarker>& markers);
const TJpegMarker* FindExifMarker(const std::vector<TJpegMarker>& markers);

}  // namespace pictaro
