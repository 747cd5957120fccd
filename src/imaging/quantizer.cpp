/*
 * Picks and runs one palette method for a 24-bit image. The constructor tries a gray ramp, then
 * the exact colour list, then hands the image to TNeuQuant (128 colours or more) or TBoxSplit,
 * recording the choice in method_. Map dispatches on method_; the exact list answers from its hash
 * map, with a linear nearest search for colours it lacks.
 */
#include "imaging/quantizer.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/quantize/box_split.h"
#include "imaging/quantize/neuquant.h"

namespace pictaro {
namespace {

// Packs red, green and blue into 24 bits, so 0xFFFFFFFF can never be a key.
std::uint32_t Key(TRGB c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

}  // namespace

TQuantizer::TQuantizer(const TWorkBitmap& image, int colors) {
  palette_.assign(static_cast<std::size_t>(std::clamp(colors, 1, kMaxColors)), TRGB{});
  // Leaves used_ at 0 with the exact-list method, which makes Map return 0.
  if (image.PixelFormat() != pf24Bit || image.Width() < 1 || image.Height() < 1) return;
  const int n = static_cast<int>(palette_.size());
  if (TryGrayRamp(image) || TryExactList(image)) return;
  if (n >= 128) {
    method_ = qmNetwork;
    network_ = std::make_unique<TNeuQuant>(image, std::span<TRGB>(palette_));
    used_ = n;
  } else {
    method_ = qmBoxes;
    boxes_ = std::make_unique<TBoxSplit>(image, std::span<TRGB>(palette_));
    used_ = boxes_->UsedColors();
  }
}

TQuantizer::~TQuantizer() = default;

bool TQuantizer::TryGrayRamp(const TWorkBitmap& image) {
  // Only a request for exactly 256 colours can use the ramp, since the palette index equals the
  // gray level.
  if (palette_.size() != 256) return false;
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    for (int x = 0; x < w; ++x, p += 3)
      if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  for (int i = 0; i < 256; ++i) palette_[static_cast<std::size_t>(i)] = MakeRGB(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
  method_ = qmGrayRamp;
  used_ = 256;
  return true;
}

// Collects the colours in order of first appearance; gives up as soon as
// there are more than the palette holds.
bool TQuantizer::TryExactList(const TWorkBitmap& image) {
  const int n = static_cast<int>(palette_.size());
  const int w = image.Width();
  int count = 0;
  std::uint32_t last = 0xFFFFFFFF;
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      TRGB c{p[0], p[1], p[2]};
      std::uint32_t key = Key(c);
      // last starts at 0xFFFFFFFF, so the first pixel is never skipped.
      if (key == last) continue;  // runs of one colour are common
      last = key;
      if (exact_.try_emplace(key, count).second) {
        // count reaching n when a new colour is inserted means it would be colour n + 1: the map
        // is emptied and the caller falls through to the network or box split.
        if (count == n) {
          exact_.clear();
          return false;
        }
        palette_[static_cast<std::size_t>(count++)] = c;
      }
    }
  }
  method_ = qmExactList;
  used_ = count;
  return true;
}

int TQuantizer::NearestExact(TRGB c) const {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < used_; ++i) {
    const TRGB& e = palette_[static_cast<std::size_t>(i)];
    int d = std::abs(int(e.r) - c.r) + std::abs(int(e.g) - c.g) + std::abs(int(e.b) - c.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int TQuantizer::Map(TRGB c) const {
  switch (method_) {
    // The ramp's entry i is gray i, so the red channel alone gives the index.
    case qmGrayRamp: return c.r;
    case qmNetwork: return network_->Map(c);
    case qmBoxes: return boxes_->Map(c);
    case qmExactList: break;
  }
  if (used_ == 0) return 0;
  auto it = exact_.find(Key(c));
  return it != exact_.end() ? it->second : NearestExact(c);
}

}  // namespace pictaro
