#pragma once
// Exif, XMP and IPTC in TIFF files. A TIFF image keeps them as tags of its
// own directory: camera tags (Make, Model, Artist...) in IFD0, the Exif and
// GPS directories behind pointer tags 34665 and 34853, the XMP packet in tag
// 700 and the IPTC records in tag 33723. The metadata record holds Exif as a
// standalone block, so reading builds one from those tags and writing
// spreads one over them again.
#include "imaging/format_params.h"
#include "imaging/formats/tiff_dir_writer.h"
#include "imaging/formats/tiff_ifd.h"

namespace pictaro::tiff {

// Fills the Exif, XMP and IPTC blocks of `metadata` from the image's
// directory.
void ReadTiffMetadata(const TTiffFile& file, const TDirectory& dir, TPictureMetadata& metadata);

// Adds the record's blocks to the directory being written: camera tags,
// the Exif and GPS directories (written to `sink` now), XMP and IPTC.
void WriteTiffMetadata(const TPictureMetadata& metadata, TDirectoryWriter& dir, TByteSink& sink);

}  // namespace pictaro::tiff
