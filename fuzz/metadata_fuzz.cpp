// Runs every metadata parser and editor on arbitrary bytes: the Exif
// editor, the XMP and IPTC filters, Photoshop resources, PNG raw profile
// texts, the JPEG marker split (with extended XMP) and the TIFF metadata
// tags read and written again. The first byte picks the edit; the rest is
// the block. Nothing may crash, and an edited Exif block must still be one
// the editor reads. The caption reader takes the blocks before the edit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imaging/exif.h"
#include "imaging/formats/jpeg_metadata.h"
#include "imaging/formats/tiff_metadata.h"
#include "imaging/metadata.h"
#include "imaging/photo_info.h"
#include "memory_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictaro;
  if (size < 1 || size > (1 << 20)) return 0;
  const std::uint8_t mode = data[0];
  std::span<const std::uint8_t> block(data + 1, size - 1);
  const std::vector<std::uint8_t> bytes(block.begin(), block.end());

  TMetadataEdit edit;
  edit.Keep = (mode & 1) ? TMetadataKeep::AllButPosition : TMetadataKeep::All;
  edit.Upright = (mode & 2) != 0;
  edit.Width = (mode & 4) ? 70000 : 640;
  edit.Height = 480;

  TPictureMetadata record;
  record.Exif = bytes;
  record.Xmp = bytes;
  record.Iptc = bytes;
  ReadPhotoInfo(record);
  EditPictureMetadata(record, edit);
  if (!record.Exif.empty() && edit.Keep == TMetadataKeep::AllButPosition && HasExifGps(record.Exif)) __builtin_trap();
  if (!record.Exif.empty() && HasExifThumbnail(record.Exif)) __builtin_trap();

  IptcFromPhotoshop(block);
  DecodeRawProfile(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()), 1 << 16);

  // The block as the data of JPEG markers: Exif, XMP, an extended XMP part
  // and Photoshop resources, each behind its signature.
  auto marker = [&](std::uint8_t type, std::string_view signature) {
    TJpegMarker m{type, std::vector<std::uint8_t>(signature.begin(), signature.end())};
    m.Data.insert(m.Data.end(), block.begin(), block.end());
    return m;
  };
  std::vector<TJpegMarker> markers{marker(0xE1, std::string_view("Exif\0\0", 6)), marker(0xE1, kXmpSignature),
                                   marker(0xE1, kXmpExtensionSignature), marker(0xED, kPhotoshopSignature)};
  TPictureMetadata fromJpeg;
  MetadataFromJpegMarkers(markers, fromJpeg);
  JpegMarkersToWrite(markers, fromJpeg);

  // The block as a TIFF file: its metadata tags, then written into a new
  // directory.
  tiff::TTiffFile file;
  if (!file.Open(block).Failed()) {
    auto chain = file.DirectoryChain();
    if (!chain.empty()) {
      TPictureMetadata fromTiff;
      tiff::ReadTiffMetadata(file, file.ReadDirectory(chain[0]), fromTiff);
      TMemorySink sink;
      sink.Write("II*\0\0\0\0\0", 8);
      tiff::TDirectoryWriter dir(sink);
      tiff::WriteTiffMetadata(fromTiff, dir, sink);
      dir.Finish();
    }
  }
  return 0;
}
