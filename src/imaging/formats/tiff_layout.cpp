/*
 * Turns the parsed tags and the directory's offset and byte-count tables into a grid of strips or
 * tiles, then hands out the bytes of a single chunk. BuildChunkLayout must run first. It fixes the
 * chunk size and the grid, checks that enough offsets are listed, and keeps byte counts only when
 * they are complete. ChunkBytes then indexes those tables, so it relies on that earlier
 * validation.
 */
#include "imaging/formats/tiff_layout.h"

#include <algorithm>

namespace pictaro::tiff {
namespace {

// Tiles larger than this are refused rather than buffered.
constexpr std::uint64_t kMaxTileSide = 65536;
// 2^26 is 67,108,864 pixels, so a tile 65536 wide may be at most 1024 rows long.
constexpr std::uint64_t kMaxTilePixels = std::uint64_t(1) << 26;

}  // namespace

TCodecStatus BuildChunkLayout(const TTiffTags& t, const TDirectory& dir, TChunkLayout& layout) {
  // Planar configuration 2 gives one set of chunks per sample; for example, 3 samples make 3
  // planes. Chunky storage, or a single sample, uses one plane.
  layout.Planes = t.PlanarConfig == 2 && t.SamplesPerPixel > 1 ? t.SamplesPerPixel : 1;
  std::uint16_t offsetsTag = tagStripOffsets;
  std::uint16_t countsTag = tagStripByteCounts;
  if (t.Tiled) {
    if (t.TileWidth == 0 || t.TileLength == 0)
      return {TReadError::Corrupt,
              "invalid TIFF tile size: " + std::to_string(t.TileWidth) + " x " + std::to_string(t.TileLength)};
    if (t.TileWidth > kMaxTileSide || t.TileLength > kMaxTileSide ||
        std::uint64_t(t.TileWidth) * t.TileLength > kMaxTilePixels)
      return {TReadError::TooLarge,
              "TIFF tiles of " + std::to_string(t.TileWidth) + " x " + std::to_string(t.TileLength) + " are too large"};
    layout.ChunkWidth = t.TileWidth;
    layout.ChunkRows = t.TileLength;
    // Ceiling division, done in 64 bits so the sum cannot wrap. For example, width 1000 with
    // 256-wide tiles gives 4 across, and the last tile reaches past the image.
    layout.Across = std::uint32_t((std::uint64_t(t.Width) + t.TileWidth - 1) / t.TileWidth);
    layout.Down = std::uint32_t((std::uint64_t(t.Height) + t.TileLength - 1) / t.TileLength);
    offsetsTag = tagTileOffsets;
    countsTag = tagTileByteCounts;
  } else {
    layout.ChunkWidth = t.Width;
    layout.ChunkRows = t.RowsPerStrip;
    layout.Across = 1;
    layout.Down = std::uint32_t((std::uint64_t(t.Height) + t.RowsPerStrip - 1) / t.RowsPerStrip);
  }
  const char* kind = t.Tiled ? "tile" : "strip";
  // For example, 4 x 3 tiles in 3 planes need 36 offsets, ordered plane by plane as
  // TChunkLayout::Index expects.
  std::uint64_t needed = std::uint64_t(layout.Across) * layout.Down * layout.Planes;
  std::uint32_t haveOffsets = dir.Count(offsetsTag);
  if (haveOffsets == 0) return {TReadError::Corrupt, std::string("the TIFF image has no ") + kind + " offsets"};
  // Extra offsets are accepted; UInts below takes only the first `needed`.
  if (haveOffsets < needed)
    return {TReadError::Corrupt, "the TIFF image lists " + std::to_string(haveOffsets) + " " + kind +
                                     " offsets but needs " + std::to_string(needed)};
  // The entry fits in the file (checked when the directory was read), so
  // `needed` is bounded by the file size.
  layout.Offsets = dir.UInts(offsetsTag, needed);
  // UInts returns fewer values when the entry is not of an integer type.
  if (layout.Offsets.size() != needed) return {TReadError::Corrupt, std::string("unusable TIFF ") + kind + " offsets"};
  std::uint32_t haveCounts = dir.Count(countsTag);
  // Byte counts are kept only when complete. Otherwise the vector stays empty and ChunkBytes reads
  // each chunk to the end of the file.
  if (haveCounts >= needed) layout.ByteCounts = dir.UInts(countsTag, needed);
  return {};
}

TCodecStatus ChunkBytes(const TTiffFile& file, const TChunkLayout& layout, std::size_t index,
                        std::span<const std::uint8_t>& bytes) {
  std::uint64_t offset = layout.Offsets[index];
  // An offset equal to the file size also fails, even for an empty chunk.
  if (offset >= file.Size())
    return {TReadError::Truncated, "TIFF image data " + std::to_string(index) + " lies outside the file (offset " +
                                       std::to_string(offset) + ", file size " + std::to_string(file.Size()) + ")"};
  std::uint64_t available = file.Size() - offset;
  // A missing or absurd byte count is cut at the end of the file: nothing
  // is ever read or allocated beyond it.
  std::uint64_t count = layout.ByteCounts.empty() ? available : std::min<std::uint64_t>(layout.ByteCounts[index], available);
  bytes = file.Bytes().subspan(std::size_t(offset), std::size_t(count));
  return {};
}

}  // namespace pictaro::tiff
