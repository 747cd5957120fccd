/*
 * Builds a palette by cutting a colour cube of 32 bins per channel into boxes. TSplitter counts
 * every pixel into a 3-D histogram and per-axis marginals. Run then keeps taking the box with the
 * largest spread, tries a cut on each axis and keeps the axis whose halves spread least. TBoxSplit
 * turns each final box into its mean colour and stamps the box index into every cell it covers,
 * which Map reads.
 */
#include "imaging/quantize/box_split.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace pictaro {
namespace {

constexpr int kBins = 32;
constexpr int kCells = kBins * kBins * kBins;
// Score sum recorded for an axis that cannot be split; any real split scores lower.
constexpr double kNoSplit = 17523.6;

int CellOf(int r, int g, int b) { return r * kBins * kBins + g * kBins + b; }

// Score is the box's summed squared distance from its mean over all three axes, divided by the
// image's pixel count. Lo and Hi bound the box in bins, and Marginal counts its pixels per bin on
// each axis.
struct TBox {
  double Score = 0;
  std::array<double, 3> Mean{};  // R, G, B, in units of 8 levels
  std::int64_t Count = 0;
  std::array<std::array<std::int64_t, kBins>, 3> Marginal{};
  std::array<int, 3> Lo{0, 0, 0};
  std::array<int, 3> Hi{kBins, kBins, kBins};  // exclusive
};

class TSplitter {
 public:
  TSplitter(const TWorkBitmap& image) : hist_(kCells, 0) {
    const int w = image.Width();
    pixels_ = std::int64_t(w) * image.Height();
    TBox root;
    for (int y = 0; y < image.Height(); ++y) {
      const std::uint8_t* p = image.Row(y);
      for (int x = 0; x < w; ++x, p += 3) {
        // Pixels are stored blue, green, red; the shift puts level 200 into bin 25.
        const int r = p[2] >> 3, g = p[1] >> 3, b = p[0] >> 3;
        ++hist_[static_cast<std::size_t>(CellOf(r, g, b))];
        ++root.Marginal[0][static_cast<std::size_t>(r)];
        ++root.Marginal[1][static_cast<std::size_t>(g)];
        ++root.Marginal[2][static_cast<std::size_t>(b)];
      }
    }
    root.Count = pixels_;
    Statistics(root);
    boxes_.push_back(root);
  }

  void Run(int maxBoxes);
  const std::vector<TBox>& Boxes() const { return boxes_; }

 private:
  void Statistics(TBox& box) const;
  std::optional<std::pair<TBox, TBox>> SplitAxis(const TBox& box, int axis) const;
  void Shrink(TBox& box) const;

  std::vector<std::uint32_t> hist_;
  std::int64_t pixels_ = 0;
  std::vector<TBox> boxes_;
};

void TSplitter::Statistics(TBox& box) const {
  box.Score = 0;
  if (box.Count == 0) return;
  double score = 0;
  for (int a = 0; a < 3; ++a) {
    std::int64_t s1 = 0, s2 = 0;
    for (int j = box.Lo[static_cast<std::size_t>(a)]; j < box.Hi[static_cast<std::size_t>(a)]; ++j) {
      const std::int64_t h = box.Marginal[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)];
      s1 += j * h;
      s2 += std::int64_t(j) * j * h;
    }
    const double mean = static_cast<double>(s1) / static_cast<double>(box.Count);
    box.Mean[static_cast<std::size_t>(a)] = mean;
    // s2 minus Count times mean squared is the squared deviation along this axis: one pixel each
    // in bins 2 and 4 gives 20 - 2 · 9 = 2.
    score += static_cast<double>(s2) - static_cast<double>(box.Count) * mean * mean;
  }
  box.Score = score / static_cast<double>(pixels_);
}

// Narrows each axis to the first and last bin that holds pixels.
void TSplitter::Shrink(TBox& box) const {
  for (std::size_t a = 0; a < 3; ++a) {
    int lo = box.Lo[a], hi = box.Hi[a];
    while (lo < hi - 1 && box.Marginal[a][static_cast<std::size_t>(lo)] == 0) ++lo;
    while (hi - 1 > lo && box.Marginal[a][static_cast<std::size_t>(hi - 1)] == 0) --hi;
    box.Lo[a] = lo;
    box.Hi[a] = hi;
  }
}

std::optional<std::pair<TBox, TBox>> TSplitter::SplitAxis(const TBox& box, int axis) const {
  const auto a = static_cast<std::size_t>(axis);
  const int lo = box.Lo[a], hi = box.Hi[a];
  if (hi == lo + 1) return std::nullopt;
  const auto& h = box.Marginal[a];
  const std::int64_t n = box.Count;
  const double m = box.Mean[a];
  // Candidate cuts run from midway between lo and the mean to midway between the mean and hi: lo
  // 0, hi 32 and mean 10 give bins 5 to 21.
  const int start = static_cast<int>(std::nearbyint((lo + m) * 0.5));
  const int end = static_cast<int>(std::nearbyint((m + hi) * 0.5));
  std::int64_t below = 0;
  for (int k = lo; k < start; ++k) below += h[static_cast<std::size_t>(k)];
  double t = 0, best = -1;
  int cut = -1;
  std::int64_t lowerCount = 0;
  // The walk ends at the last bin at the latest: there `below` reaches n.
  for (int k = start; k <= end && k < hi; ++k) {
    below += h[static_cast<std::size_t>(k)];
    if (below == n) break;
    t += static_cast<double>(h[static_cast<std::size_t>(k)]) * k / static_cast<double>(n);
    // A cut after bin k scores the pixels below over the pixels above, times the squared gap
    // between the mean and t. Here t is the count-weighted bin positions over n, summed from start
    // to k. The highest score wins, and the earliest k wins on ties.
    const double v = static_cast<double>(below) / static_cast<double>(n - below) * (m - t) * (m - t);
    if (v > best) {
      best = v;
      cut = k;
      lowerCount = below;
    }
  }
  if (cut < 0 || lowerCount == 0 || lowerCount == n) return std::nullopt;

  TBox lower = box, upper = box;
  lower.Hi[a] = cut + 1;
  upper.Lo[a] = cut + 1;
  lower.Count = lowerCount;
  upper.Count = n - lowerCount;
  // The lower half's marginals are recounted from the 3-D histogram inside its bounds, and the
  // upper half gets the parent's minus those, so each pixel stays in exactly one half.
  for (auto& marginal : lower.Marginal) marginal.fill(0);
  for (int r = lower.Lo[0]; r < lower.Hi[0]; ++r)
    for (int g = lower.Lo[1]; g < lower.Hi[1]; ++g)
      for (int b = lower.Lo[2]; b < lower.Hi[2]; ++b) {
        const std::uint32_t c = hist_[static_cast<std::size_t>(CellOf(r, g, b))];
        if (c == 0) continue;
        lower.Marginal[0][static_cast<std::size_t>(r)] += c;
        lower.Marginal[1][static_cast<std::size_t>(g)] += c;
        lower.Marginal[2][static_cast<std::size_t>(b)] += c;
      }
  for (std::size_t ax = 0; ax < 3; ++ax)
    for (std::size_t j = 0; j < kBins; ++j) upper.Marginal[ax][j] = box.Marginal[ax][j] - lower.Marginal[ax][j];
  Shrink(lower);
  Shrink(upper);
  Statistics(lower);
  Statistics(upper);
  return std::make_pair(std::move(lower), std::move(upper));
}

void TSplitter::Run(int maxBoxes) {
  while (static_cast<int>(boxes_.size()) < maxBoxes) {
    int chosen = -1;
    // Only boxes with a positive score qualify; the first of equal scores is kept.
    for (int i = 0; i < static_cast<int>(boxes_.size()); ++i)
      if (boxes_[static_cast<std::size_t>(i)].Score > 0 &&
          (chosen < 0 || boxes_[static_cast<std::size_t>(i)].Score > boxes_[static_cast<std::size_t>(chosen)].Score))
        chosen = i;
    if (chosen < 0) return;
    TBox& box = boxes_[static_cast<std::size_t>(chosen)];
    std::array<std::optional<std::pair<TBox, TBox>>, 3> trial;
    std::array<double, 3> sum{kNoSplit, kNoSplit, kNoSplit};
    for (int a = 0; a < 3; ++a) {
      trial[static_cast<std::size_t>(a)] = SplitAxis(box, a);
      if (trial[static_cast<std::size_t>(a)])
        sum[static_cast<std::size_t>(a)] =
            trial[static_cast<std::size_t>(a)]->first.Score + trial[static_cast<std::size_t>(a)]->second.Score;
    }
    int axis = -1;
    // The axis whose halves have the smallest summed score wins, red before green before blue on
    // ties; an axis still at kNoSplit could not be cut and is never chosen.
    if (sum[0] < kNoSplit && sum[0] <= sum[1] && sum[0] <= sum[2]) axis = 0;
    else if (sum[1] < kNoSplit && sum[1] <= sum[0] && sum[1] <= sum[2]) axis = 1;
    else if (sum[2] < kNoSplit) axis = 2;
    if (axis < 0) {
      // Without this, the same uncuttable box would be chosen on every pass.
      box.Score = 0;
      continue;
    }
    auto& halves = *trial[static_cast<std::size_t>(axis)];
    // The lower half replaces the box in place and the upper half is appended, so each successful
    // pass adds one box.
    box = std::move(halves.first);
    boxes_.push_back(std::move(halves.second));
  }
}

}  // namespace

TBoxSplit::TBoxSplit(const TWorkBitmap& image, std::span<TRGB> palette) : cells_(kCells, 0) {
  TSplitter splitter(image);
  splitter.Run(static_cast<int>(palette.size()));
  const auto& boxes = splitter.Boxes();
  used_ = static_cast<int>(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TBox& box = boxes[i];
    auto level = [&](int axis) {
      // The mean is rounded to a whole bin before scaling back to levels: 12.6 gives 13 · 8 = 104.
      return static_cast<std::uint8_t>(std::nearbyint(box.Mean[static_cast<std::size_t>(axis)]) * 8);
    };
    palette[i] = TRGB{level(2), level(1), level(0)};
    // Cells outside every box keep 0, so their colours map to entry 0.
    for (int r = box.Lo[0]; r < box.Hi[0]; ++r)
      for (int g = box.Lo[1]; g < box.Hi[1]; ++g)
        for (int b = box.Lo[2]; b < box.Hi[2]; ++b) cells_[static_cast<std::size_t>(CellOf(r, g, b))] = std::uint16_t(i);
  }
}

}  // namespace pictaro
