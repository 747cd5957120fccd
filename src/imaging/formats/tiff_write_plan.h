#pragma once
// What the TIFF writer produces for an image and a parameter record: pixel
// layout, depth, photometric interpretation and compression. Choosing the
// plan may rewrite TiffPhotometric, TiffCompression, BitsPerSample and
// SamplesPerPixel in the record.
#include <cstdint>

#include "imaging/format_params.h"

namespace pictaro::tiff {

enum class TOutputLayout {
  Bilevel,  // 1 bit per pixel
  Indexed,  // palette indices (or gray levels of a gray ramp), 1 ... 8 bits
  Gray,     // 8-bit luminance
  Rgb,      // 8, 8, 8
  Cmyk,     // 8, 8, 8, 8
  Jpeg,     // one JPEG stream, YCbCr
};

struct TWritePlan {
  TOutputLayout Layout = TOutputLayout::Rgb;
  unsigned Bits = 8;                // bits per sample
  std::uint16_t Photometric = 2;    // TIFF code
  std::uint32_t Compression = 1;    // TIFF code
  std::uint32_t T4Options = 0;      // written with compression 3
  bool Predictor = false;           // horizontal differencing (LZW, 8-bit RGB)
  bool InvertBits = false;          // bilevel rows stored with 0 = white
};

// The plan for a 1-bit output (`oneBit`, from the record) or a 24-bit one.
// For Indexed output the caller decides gray ramp or palette with
// `FinishIndexedPlan` once the palette is built.
TWritePlan PlanTiffWrite(TFormatParams& params);

// Indexed output: a gray ramp is written as black-is-zero gray, any other
// palette with its colour map.
void FinishIndexedPlan(TWritePlan& plan, TFormatParams& params, bool grayRamp);

// True when the record asks for 1-bit output.
inline bool WantsOneBit(const TFormatParams& params) {
  return params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
}

}  // namespace pictaro::tiff
