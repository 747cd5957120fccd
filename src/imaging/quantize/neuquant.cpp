/*
 * Learns n palette colours from a sample of the image's pixels and sorts them by green for lookup.
 * TLearner starts the neurons on an even gray ramp scaled by 16. For each sampled pixel, Contest
 * picks a winner, MoveWinner pulls it toward the pixel and MoveNeighbours pulls neurons of nearby
 * index less strongly, while the rate and radius shrink step by step. TNeuQuant writes the colours
 * to the palette in neuron order and keeps a green-sorted copy that Map searches outward from a
 * start index per green.
 */
#include "imaging/quantize/neuquant.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace pictaro {
namespace {

constexpr int kNetBiasShift = 4;         // colour components are kept x16
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kBetaShift = 10;           // frequency decay 1/1024
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (10 - kBetaShift);
constexpr int kInitAlpha = 1 << 10;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadBias = 1 << 8;
constexpr int kAlphaRadBias = 1 << 18;
constexpr int kRadiusDec = 30;

struct TLearnNeuron {
  int c[3];  // blue, green, red, x16
};

// Sampling factor from the pixel count: small images are learnt completely,
// larger ones from every sf-th pixel, sf at most 30.
int SamplingFactor(std::int64_t pixels) {
  // 1999 pixels give 1, 2000 give 2, 100000 give round(10.6) = 11, and a million give 90, clamped
  // to 30.
  if (pixels < 2000) return 1;
  double v = std::nearbyint((13.0 * static_cast<double>(pixels) - 26000.0) / 148000.0 + 2.0);
  return static_cast<int>(std::clamp(v, 1.0, 30.0));
}

// A step through the pixels that is prime to their count, so the sample
// visits pixels spread over the whole picture.
int SampleStep(std::int64_t pixels) {
  // Checked against three times the pixel count; 503 is used only when all three primes divide it.
  const std::int64_t bytes = 3 * pixels;
  for (int prime : {499, 491, 487})
    if (bytes % prime != 0) return prime;
  return 503;
}

// radius carries 6 fraction bits; values under 128, fewer than two neurons, give no neighbourhood.
int RadiusOf(int radius) { return radius > 127 ? radius >> kRadiusBiasShift : 0; }

void FillRadPower(std::vector<int>& radpower, int rad, int alpha) {
  const std::int64_t r2 = std::int64_t(rad) * rad;
  // Weights fall off with the square of the distance: with alpha 1024 and rad 32, entry 1 is 1024
  // · 255, just under a full step once MoveNeighbours divides by kAlphaRadBias.
  for (int i = 0; i < rad; ++i)
    radpower[static_cast<std::size_t>(i)] = alpha * static_cast<int>(((r2 - std::int64_t(i) * i) * kRadBias) / r2);
}

class TLearner {
 public:
  TLearner(const TWorkBitmap& image, int n) : image_(image), n_(n), net_(static_cast<std::size_t>(n)),
        freq_(static_cast<std::size_t>(n), kIntBias / n), bias_(static_cast<std::size_t>(n), 0),
        radpower_(static_cast<std::size_t>(n / 8 + 1), 0) {
    for (int i = 0; i < n; ++i) {
      // Neuron i starts at gray (i · 4096) / n, so with 256 neurons neuron i is level i times 16.
      int v = (i << (kNetBiasShift + 8)) / n;
      net_[static_cast<std::size_t>(i)] = TLearnNeuron{{v, v, v}};
    }
  }

  void Learn();
  const std::vector<TLearnNeuron>& Net() const { return net_; }

 private:
  int Contest(const int sample[3]);
  void MoveWinner(int j, int alpha, const int sample[3]);
  void MoveNeighbours(int j, int rad, const int sample[3]);

  const TWorkBitmap& image_;
  int n_;
  std::vector<TLearnNeuron> net_;
  std::vector<int> freq_;
  std::vector<std::uint32_t> bias_;  // wraps like the 32-bit original
  std::vector<int> radpower_;
};

// Finds the neuron nearest to the sample, biased against neurons that win
// too often, and updates frequencies and biases on the way.
int TLearner::Contest(const int sample[3]) {
  // Only bestpos, found by plain distance, is rewarded below; bestbiaspos, the one returned, is
  // chosen after subtracting each neuron's bias.
  int bestd = INT32_MAX, bestbiasd = INT32_MAX, bestpos = 0, bestbiaspos = 0;
  for (int i = 0; i < n_; ++i) {
    const int* c = net_[static_cast<std::size_t>(i)].c;
    int dist = std::abs(c[0] - sample[0]) + std::abs(c[1] - sample[1]) + std::abs(c[2] - sample[2]);
    if (dist < bestd) {
      bestd = dist;
      bestpos = i;
    }
    std::uint32_t& bias = bias_[static_cast<std::size_t>(i)];
    // The bias is shifted as an unsigned value: a negative bias makes the
    // neuron a very strong candidate.
    int biasdist = dist - static_cast<int>(bias >> (kIntBiasShift - kNetBiasShift));
    if (biasdist < bestbiasd) {
      bestbiasd = biasdist;
      bestbiaspos = i;
    }
    int& freq = freq_[static_cast<std::size_t>(i)];
    int betafreq = freq >> kBetaShift;
    freq -= betafreq;
    // Each neuron's frequency decays by 1/1024 per sample, and its bias rises by the removed part
    // shifted left by 10.
    bias += static_cast<std::uint32_t>(betafreq) << 10;
  }
  // The plain winner gains frequency and loses bias, so a neuron that wins often is handicapped in
  // later contests.
  freq_[static_cast<std::size_t>(bestpos)] += kBeta;
  bias_[static_cast<std::size_t>(bestpos)] -= static_cast<std::uint32_t>(kBetaGamma);
  return bestbiaspos;
}

void TLearner::MoveWinner(int j, int alpha, const int sample[3]) {
  int* c = net_[static_cast<std::size_t>(j)].c;
  for (int k = 0; k < 3; ++k) c[k] -= (alpha * (c[k] - sample[k])) / kInitAlpha;
}

void TLearner::MoveNeighbours(int j, int rad, const int sample[3]) {
  // lo and hi are exclusive and clamped to the net, so neighbours at distance 1 to rad - 1 on both
  // sides move with weight radpower_[distance].
  const int lo = std::max(j - rad, -1);
  const int hi = std::min(j + rad, n_);
  int up = j + 1, down = j - 1;
  for (int m = 1; up < hi || down > lo; ++m) {
    const std::int64_t a = radpower_[static_cast<std::size_t>(m)];
    for (int* c : {up < hi ? net_[static_cast<std::size_t>(up)].c : nullptr,
                   down > lo ? net_[static_cast<std::size_t>(down)].c : nullptr}) {
      if (!c) continue;
      for (int k = 0; k < 3; ++k) c[k] -= static_cast<int>((a * (c[k] - sample[k])) / kAlphaRadBias);
    }
    if (up < hi) ++up;
    if (down > lo) --down;
  }
}

void TLearner::Learn() {
  const int w = image_.Width();
  const std::int64_t pixels = std::int64_t(w) * image_.Height();
  const int sf = SamplingFactor(pixels);
  // alphadec runs from 30 at sf 1 to 39 at sf 30, so sparser sampling shrinks alpha by a smaller
  // fraction each step.
  const int alphadec = 30 + (sf - 1) / 3;
  const std::int64_t samples = pixels / sf;
  const std::int64_t delta = std::max<std::int64_t>(samples / 100, 1);
  const std::int64_t step = SampleStep(pixels);
  int alpha = kInitAlpha;
  // The radius starts at n/8 neurons in 6-bit fixed point: 256 neurons give 2048, a neighbourhood
  // of 32.
  int radius = (n_ >> 3) << kRadiusBiasShift;
  int rad = RadiusOf(radius);
  FillRadPower(radpower_, rad, alpha);

  std::int64_t pos = 0;
  for (std::int64_t i = 0; i < samples;) {
    const std::uint8_t* p = image_.Row(static_cast<int>(pos / w)) + 3 * (pos % w);
    const int sample[3] = {p[0] << kNetBiasShift, p[1] << kNetBiasShift, p[2] << kNetBiasShift};
    int j = Contest(sample);
    MoveWinner(j, alpha, sample);
    if (rad > 0) MoveNeighbours(j, rad, sample);
    // Modulo, not a single subtraction: an image smaller than the step
    // would otherwise be read past its last row.
    pos = (pos + step) % pixels;
    // Every delta samples (a hundredth of the run, or every sample when there are fewer than 100),
    // alpha and radius shrink and the weight table is rebuilt.
    if (++i % delta == 0) {
      alpha -= alpha / alphadec;
      radius -= radius / kRadiusDec;
      rad = RadiusOf(radius);
      FillRadPower(radpower_, rad, alpha);
    }
  }
}

}  // namespace

TNeuQuant::TNeuQuant(const TWorkBitmap& image, std::span<TRGB> palette) {
  const int n = static_cast<int>(palette.size());
  TLearner learner(image, n);
  learner.Learn();
  sorted_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int* c = learner.Net()[static_cast<std::size_t>(i)].c;
    TNeuron& s = sorted_[static_cast<std::size_t>(i)];
    // The index kept with each neuron is its palette slot, which survives the sort below.
    s = TNeuron{std::clamp(c[0] >> kNetBiasShift, 0, 255), std::clamp(c[1] >> kNetBiasShift, 0, 255),
                std::clamp(c[2] >> kNetBiasShift, 0, 255), i};
    palette[static_cast<std::size_t>(i)] = TRGB{std::uint8_t(s.b), std::uint8_t(s.g), std::uint8_t(s.r)};
  }
  // Selection sort on green (stable in the sense the search relies on: the
  // first of equal greens is taken), recording where each green starts.
  int previous = 0, start = 0;
  for (int i = 0; i < n; ++i) {
    int small = i;
    for (int j = i + 1; j < n; ++j)
      if (sorted_[static_cast<std::size_t>(j)].g < sorted_[static_cast<std::size_t>(small)].g) small = j;
    std::swap(sorted_[static_cast<std::size_t>(i)], sorted_[static_cast<std::size_t>(small)]);
    const int v = sorted_[static_cast<std::size_t>(i)].g;
    if (v != previous) {
      // A change of green closes the previous green's run: its entry points near the run's middle,
      // and greens with no neuron point to the first neuron of the new green.
      byGreen_[static_cast<std::size_t>(previous)] = (start + i) >> 1;
      for (int g = previous + 1; g < v; ++g) byGreen_[static_cast<std::size_t>(g)] = i;
      previous = v;
      start = i;
    }
  }
  // The last run is closed the same way; greens above it point to the last neuron.
  byGreen_[static_cast<std::size_t>(previous)] = (start + n - 1) >> 1;
  for (int g = previous + 1; g < 256; ++g) byGreen_[static_cast<std::size_t>(g)] = n - 1;
}

int TNeuQuant::Map(TRGB c) const {
  const int n = static_cast<int>(sorted_.size());
  int i = byGreen_[c.g], j = i - 1;
  // best starts above the largest possible distance, 3 · 255 = 765, so the first neuron considered
  // always wins.
  int best = 1000, result = 0;
  auto consider = [&](const TNeuron& p, int dg) {
    int d = dg + std::abs(p.b - c.b);
    if (d >= best) return;
    d += std::abs(p.r - c.r);
    if (d < best) {
      best = d;
      result = p.index;
    }
  };
  while (i < n || j >= 0) {
    if (i < n) {
      const TNeuron& p = sorted_[static_cast<std::size_t>(i)];
      int d = p.g - c.g;
      // The list is sorted by green, so once the green gap alone reaches best, no neuron further
      // that way can do better and that direction stops.
      if (d >= best) {
        i = n;
      } else {
        ++i;
        consider(p, std::abs(d));
      }
    }
    if (j >= 0) {
      const TNeuron& p = sorted_[static_cast<std::size_t>(j)];
      int d = c.g - p.g;
      if (d >= best) {
        j = -1;
      } else {
        --j;
        consider(p, std::abs(d));
      }
    }
  }
  return result;
}

}  // namespace pictaro
