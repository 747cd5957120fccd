#pragma once
// Where the pieces of a TIFF image lie: strips or tiles, one set per plane
// when the samples are stored in separate planes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/formats/tiff_ifd.h"
#include "imaging/formats/tiff_tags.h"
#include "imaging/read_error.h"

namespace pictaro::tiff {

struct TChunkLayout {
  std::uint32_t ChunkWidth = 0;  // tile width, or the image width for strips
  std::uint32_t ChunkRows = 0;   // tile length, or rows per strip
  std::uint32_t Across = 1;      // chunks per chunk row
  std::uint32_t Down = 1;        // chunk rows
  unsigned Planes = 1;           // 1 for chunky samples, else one plane per sample
  std::vector<std::uint32_t> Offsets;
  std::vector<std::uint32_t> ByteCounts;  // empty when the file gives none

  // Index of the chunk in column `i`, row `j` of plane `p`.
  std::size_t Index(std::uint32_t i, std::uint32_t j, unsigned p) const {
    return (std::size_t(p) * Down + j) * Across + i;
  }
};

// Reads the chunk tables of the image and checks them against its size.
TCodecStatus BuildChunkLayout(const TTiffTags& tags, const TDirectory& dir, TChunkLayout& layout);

// The bytes of chunk `index`, cut at the end of the file. An offset outside
// the file gives an error.
TCodecStatus ChunkBytes(const TTiffFile& file, const TChunkLayout& layout, std::size_t index,
                        std::span<const std::uint8_t>& bytes);

}  // namespace pictaro::tiff
