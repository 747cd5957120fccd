#pragma once
// The palette builder shared by colour reduction and the palette-writing
// formats. It looks at a 24-bit image once, fills a palette of at most the
// requested number of colours and then maps any colour to a palette index.
//
// The method is chosen from the image: a gray ramp for 256 colours of a gray
// image, the exact colour list when the image has no more distinct colours
// than asked for, the NeuQuant network for 128 or more colours, and a
// variance-based box split on a 32x32x32 histogram for fewer.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "imaging/color.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TNeuQuant;
class TBoxSplit;

class TQuantizer {
 public:
  enum TMethod : int { qmGrayRamp, qmExactList, qmNetwork, qmBoxes };

  // Largest colour count the quantizer accepts.
  static constexpr int kMaxColors = 1024;

  // Builds the palette for `image` (24-bit; any other format gives an empty
  // palette and Map returning 0) with `colors` entries, clamped to
  // 1 … kMaxColors. Entries the method does not fill stay black (0, 0, 0).
  TQuantizer(const TWorkBitmap& image, int colors);
  ~TQuantizer();
  TQuantizer(const TQuantizer&) = delete;
  TQuantizer& operator=(const TQuantizer&) = delete;

  TMethod Method() const { return method_; }
  // The palette: exactly `colors` entries (blue, green, red).
  std::span<const TRGB> Palette() const { return palette_; }
  // How many leading entries of Palette() the method filled; entries after
  // them are black and no Map result points at them.
  int UsedColors() const { return used_; }
  // The palette index for `c`, always in 0 … UsedColors() - 1 (0 when the
  // palette is empty). A colour missing from an exact list maps to the
  // nearest entry (sum of channel differences, the first on ties).
  int Map(TRGB c) const;

 private:
  bool TryGrayRamp(const TWorkBitmap& image);
  bool TryExactList(const TWorkBitmap& image);
  int NearestExact(TRGB c) const;

  TMethod method_ = qmExactList;
  std::vector<TRGB> palette_;
  int used_ = 0;
  std::unordered_map<std::uint32_t, int> exact_;  // colour key -> position in the list
  std::unique_ptr<TNeuQuant> network_;
  std::unique_ptr<TBoxSplit> boxes_;
};

}  // namespace pictaro
