/*
 * Undoes predictor 2 on decoded rows in place, at 8 or 16 bits, and applies it to 8-bit rows. Both
 * directions use wrapping arithmetic, so they undo each other exactly.
 */
#include "imaging/formats/tiff_predictor.h"

namespace pictaro::tiff {
namespace {

void Undo8(std::uint8_t* row, std::size_t count, unsigned samples) {
  if (samples == 3) {
    // The common RGB case, with the channel sums kept in registers.
    std::uint8_t r = row[0], g = row[1], b = row[2];
    // Starts at the second pixel, and each sum wraps modulo 256.
    for (std::size_t i = 3; i < count; i += 3) {
      r = std::uint8_t(r + row[i]);
      g = std::uint8_t(g + row[i + 1]);
      b = std::uint8_t(b + row[i + 2]);
      row[i] = r;
      row[i + 1] = g;
      row[i + 2] = b;
    }
    return;
  }
  // Runs left to right, so the left neighbour has already been restored when it is added.
  for (std::size_t i = samples; i < count; ++i) row[i] = std::uint8_t(row[i] + row[i - samples]);
}

void Undo16(std::uint8_t* row, std::size_t count, unsigned samples, bool bigEndian) {
  auto get = [&](std::size_t i) -> unsigned {
    return bigEndian ? (row[2 * i] << 8) | row[2 * i + 1] : row[2 * i] | (row[2 * i + 1] << 8);
  };
  auto put = [&](std::size_t i, unsigned v) {
    std::uint8_t hi = std::uint8_t(v >> 8), lo = std::uint8_t(v);
    row[2 * i] = bigEndian ? hi : lo;
    row[2 * i + 1] = bigEndian ? lo : hi;
  };
  // Sums wrap at 16 bits and are written back in the same byte order.
  for (std::size_t i = samples; i < count; ++i) put(i, (get(i) + get(i - samples)) & 0xFFFF);
}

}  // namespace

void UndoHorizontalPredictor(std::uint8_t* row, std::size_t pixels, unsigned samples, unsigned bits,
                             bool bigEndian) {
  // A single pixel has no differences to undo.
  if (pixels < 2 || samples == 0) return;
  std::size_t count = pixels * samples;
  if (bits == 8) Undo8(row, count, samples);
  if (bits == 16) Undo16(row, count, samples, bigEndian);
}

void ApplyHorizontalPredictor8(std::uint8_t* row, std::size_t pixels, unsigned samples) {
  // Runs right to left, so each left neighbour still holds its original value when it is
  // subtracted.
  for (std::size_t i = pixels * samples; i-- > samples;) row[i] = std::uint8_t(row[i] - row[i - samples]);
}

}  // namespace pictaro::tiff
