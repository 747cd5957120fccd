#pragma once
// The metadata record and a JPEG's application markers: the Exif APP1, the
// XMP APP1 (with an extended packet spread over more APP1 markers), and the
// IPTC records inside the Photoshop APP13.
#include <vector>

#include "imaging/format_params.h"

namespace pictaro {

// Fills the Exif, XMP and IPTC blocks of `metadata` from the markers read.
void MetadataFromJpegMarkers(const std::vector<TJpegMarker>& markers, TPictureMetadata& metadata);

// Whether a marker holds Exif, XMP or Photoshop resources: those are
// written from the record, not copied.
bool IsJpegMetadataMarker(const TJpegMarker& marker);

// The application markers and comments to write: the kept markers in their
// order, the record's blocks where the markers of their kind stood, and
// the blocks the markers did not have after them. A block too large for
// one marker is left out.
std::vector<TJpegMarker> JpegMarkersToWrite(const std::vector<TJpegMarker>& markers, const TPictureMetadata& metadata);

}  // namespace pictaro
