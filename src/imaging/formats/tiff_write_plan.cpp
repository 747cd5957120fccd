#include "imaging/formats/tiff_write_plan.h"

#include "imaging/formats/tiff_tags.h"

namespace pictaro::tiff {
namespace {

// Record photometric codes (TIFF code 8 is record code 7).
constexpr std::uint8_t kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3, kCmyk = 5, kYCbCr = 6,
                       kCieLab = 7;

TWritePlan PlanBilevel(TFormatParams& params) {
  TWritePlan plan;
  plan.Layout = TOutputLayout::Bilevel;
  plan.Bits = 1;
  if (params.TiffPhotometric == kRgb) params.TiffPhotometric = kBlackIsZero;
  switch (params.TiffCompression) {
    case 1: plan.Compression = tcCcittRle; break;
    case 2: plan.Compression = tcCcittFax3; break;
    case 3: plan.Compression = tcCcittFax3; plan.T4Options = 1; break;
    case 4: plan.Compression = tcCcittFax4; break;
    case 5: plan.Compression = tcLzw; break;
    case 8: plan.Compression = tcPackBits; break;
    default: plan.Compression = tcNone; break;
  }
  // CCITT codes white runs as 0 bits; the other compressions keep the
  // record's choice between the two bilevel interpretations.
  const bool ccitt = plan.Compression >= tcCcittRle && plan.Compression <= tcCcittFax4;
  plan.Photometric = ccitt || params.TiffPhotometric == kWhiteIsZero ? tpWhiteIsZero : tpBlackIsZero;
  plan.InvertBits = plan.Photometric == tpWhiteIsZero;
  return plan;
}

}  // namespace

TWritePlan PlanTiffWrite(TFormatParams& params) {
  if (WantsOneBit(params)) return PlanBilevel(params);
  TWritePlan plan;
  std::uint8_t& p = params.TiffPhotometric;
  bool indexed = false;
  if (params.SamplesPerPixel == 1 && params.BitsPerSample > 1 && params.BitsPerSample <= 8) {
    indexed = true;
    p = kPalette;  // or black-is-zero for a gray ramp, decided with the palette
    if (params.TiffCompression != 5 && params.TiffCompression != 8) params.TiffCompression = 0;
  }
  if (p == kPalette && params.SamplesPerPixel > 1) p = kRgb;
  if (params.BitsPerSample > 8) {
    params.SamplesPerPixel = 3;
    params.BitsPerSample = 8;
    p = kRgb;
  }
  if ((p == kWhiteIsZero || p == kBlackIsZero) && params.BitsPerSample == 8 && params.SamplesPerPixel == 3) p = kRgb;
  if (p == kYCbCr && params.TiffCompression != 7) p = kRgb;
  // CIELab output would need a colour conversion of its own; RGB keeps the
  // pixels exactly.
  if (p == kCieLab) p = kRgb;

  if (indexed) {
    plan.Layout = TOutputLayout::Indexed;
    plan.Bits = unsigned(params.BitsPerSample);
    plan.Photometric = tpPalette;
  } else if (p == kWhiteIsZero || p == kBlackIsZero || p == kPalette) {
    // Gray without a palette to build: 8-bit luminance, black is zero.
    plan.Layout = TOutputLayout::Gray;
    plan.Photometric = tpBlackIsZero;
    p = kBlackIsZero;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
  } else if (p == kCmyk) {
    plan.Layout = TOutputLayout::Cmyk;
    plan.Photometric = tpSeparated;
    params.SamplesPerPixel = 4;
  } else {
    plan.Layout = TOutputLayout::Rgb;
    plan.Photometric = tpRgb;
    if (p != kYCbCr) p = kRgb;
  }

  switch (params.TiffCompression) {
    case 5:
      plan.Compression = tcLzw;
      plan.Predictor = plan.Layout == TOutputLayout::Rgb;
      break;
    case 7:
      if (plan.Layout == TOutputLayout::Rgb) {
        plan.Layout = TOutputLayout::Jpeg;
        plan.Compression = tcJpeg;
        plan.Photometric = tpYCbCr;
      }
      break;
    case 8: plan.Compression = tcPackBits; break;
    default: break;
  }
  return plan;
}

void FinishIndexedPlan(TWritePlan& plan, TFormatParams& params, bool grayRamp) {
  plan.Photometric = grayRamp ? tpBlackIsZero : tpPalette;
  params.TiffPhotometric = grayRamp ? kBlackIsZero : kPalette;
}

}  // namespace pictaro::tiff
