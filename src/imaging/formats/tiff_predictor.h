#pragma once
// The TIFF horizontal differencing predictor (predictor 2): each sample is
// stored as its difference from the same sample of the pixel to its left.
#include <cstddef>
#include <cstdint>

namespace pictaro::tiff {

// Sums the differences of one row back into samples, in place. `samples` is
// the number of samples per pixel in the row, `bits` 8 or 16 (16-bit samples
// in the file's byte order). Other depths are left unchanged.
void UndoHorizontalPredictor(std::uint8_t* row, std::size_t pixels, unsigned samples, unsigned bits,
                             bool bigEndian);

// Replaces each 8-bit sample but those of the first pixel by its difference
// from the same sample of the left neighbour, in place (modulo 256).
void ApplyHorizontalPredictor8(std::uint8_t* row, std::size_t pixels, unsigned samples);

}  // namespace pictaro::tiff
