#pragma once
// Colour-depth reduction of the working image. Every operation works in place
// and ignores pixel formats it does not apply to (see each function).
#include <array>

#include "imaging/color.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

// 1-bit image to 24-bit (set bits white, clear bits black); other formats unchanged.
void ConvertTo24Bit(TWorkBitmap& image);
// 24-bit images only. colors < 3: black and white (dither false: ordered
// dither; true: automatic threshold); 3 … 1024: every pixel replaced by its
// palette colour, the image stays 24-bit; above 1024: no change.
void ConvertTo(TWorkBitmap& image, int colors, bool dither);
// 24-bit image to 1-bit by the 8x8 ordered dither.
void ConvertToBWOrdered(TWorkBitmap& image);
// 24-bit image to 1-bit: white where the luminance is at least `threshold`;
// -1 takes the luminance of the average colour.
void ConvertToBWThreshold(TWorkBitmap& image, int threshold);

// Luminance (21 R + 71 G + 8 B) div 100.
inline int Luminance(TRGB c) { return (21 * c.r + 71 * c.g + 8 * c.b) / 100; }

// A 1-bit picture for a writer that stores one bit per pixel.
struct TTwoColorImage {
  TWorkBitmap Image;          // 1-bit; bit value k stands for Palette[k]
  std::array<TRGB, 2> Palette{};  // entry 0 is the darker colour
  bool Exact = false;         // true: colours kept; false: ordered dither (or a 1-bit source), black/white
};

// Two-colour reduction of a 24-bit image for 1-bit output (the source is not
// changed). Exactly two colours keep their colours, the darker one as entry 0
// (colours are told apart in the order the rows are scanned). A single colour
// is kept too: a light one as all bits set over (black, colour), a dark one
// as all bits clear over (colour, white). More colours: the ordered dither
// with black (0) and white (1). A 1-bit source is copied as it is with black
// and white; other formats are taken as 24-bit.
TTwoColorImage ReduceToTwoColors(const TWorkBitmap& image);

}  // namespace pictaro
