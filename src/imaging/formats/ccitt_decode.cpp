#include "imaging/formats/ccitt_decode.h"

#include <algorithm>
#include <array>
#include <bit>

#include "imaging/formats/ccitt_codes.h"
#include "imaging/formats/ccitt_rows.h"

namespace pictaro::ccitt {
namespace {

enum TRunKind : std::uint8_t { rkInvalid, rkTerminating, rkMakeup };

struct TRunEntry {
  std::uint16_t Run = 0;
  std::uint8_t Length = 0;
  std::uint8_t Kind = rkInvalid;
};

struct TModeEntry {
  std::uint8_t Mode = mdInvalid;
  std::uint8_t Length = 0;
};

// Lookup tables indexed by the next 12 (white) or 13 (black) bits, and by
// the next 7 bits for the two-dimensional modes.
struct TTables {
  static constexpr int kWhiteBits = 12;
  static constexpr int kBlackBits = 13;
  static constexpr int kModeBits = 7;
  std::array<TRunEntry, 1 << kWhiteBits> White{};
  std::array<TRunEntry, 1 << kBlackBits> Black{};
  std::array<TModeEntry, 1 << kModeBits> Modes{};

  TTables() {
    for (int run = 0; run < 64; ++run) {
      Add(White, kWhiteBits, kWhiteTerminating[run], run, rkTerminating);
      Add(Black, kBlackBits, kBlackTerminating[run], run, rkTerminating);
    }
    for (int i = 0; i < 27; ++i) {
      Add(White, kWhiteBits, kWhiteMakeup[i], 64 * (i + 1), rkMakeup);
      Add(Black, kBlackBits, kBlackMakeup[i], 64 * (i + 1), rkMakeup);
    }
    for (int i = 0; i < 13; ++i) {
      Add(White, kWhiteBits, kExtendedMakeup[i], 1792 + 64 * i, rkMakeup);
      Add(Black, kBlackBits, kExtendedMakeup[i], 1792 + 64 * i, rkMakeup);
    }
    AddMode(kPassCode, mdPass);
    AddMode(kHorizontalCode, mdHorizontal);
    static constexpr std::array<std::uint8_t, 7> kVertical{mdVL3, mdVL2, mdVL1, mdV0, mdVR1, mdVR2, mdVR3};
    for (int i = 0; i < 7; ++i) AddMode(kVerticalCodes[i], kVertical[i]);
    AddMode(Code("0000001"), mdExtension);
  }

  template <std::size_t N>
  static void Add(std::array<TRunEntry, N>& table, int indexBits, TCode code, int run, std::uint8_t kind) {
    int free = indexBits - code.Length;
    int first = code.Bits << free;
    for (int i = 0; i < (1 << free); ++i) table[std::size_t(first + i)] = {std::uint16_t(run), code.Length, kind};
  }
  void AddMode(TCode code, std::uint8_t mode) {
    int free = kModeBits - code.Length;
    int first = code.Bits << free;
    for (int i = 0; i < (1 << free); ++i) Modes[std::size_t(first + i)] = {mode, code.Length};
  }
};

const TTables& Tables() {
  static const TTables tables;
  return tables;
}

// Fill bits before an end-of-line code can be many; a search for one never
// goes further than this many zero bits.
constexpr int kMaxFillBits = 1 << 16;

// Empty runs add changes without moving along the row; a row with more
// changes than this (two per pixel and some) is taken as corrupt rather
// than letting one row of a hostile strip grow without bound.
std::size_t MaxChanges(int width) { return 2 * std::size_t(width) + 64; }

}  // namespace

TCcittDecoder::TCcittDecoder(std::span<const std::uint8_t> data, int width, TScheme scheme, bool twoDimensional)
    : bits_(data), width_(width), scheme_(scheme), twoDimensional_(twoDimensional) {
  // The row above the first one is all white.
  reference_.assign(3, width_);
  current_.reserve(64);
}

bool TCcittDecoder::DecodeRow(std::uint8_t* row) {
  current_.clear();
  bool ok = false;
  switch (scheme_) {
    case TScheme::ModifiedHuffman:
      ok = Decode1D();
      bits_.AlignToByte();
      break;
    case TScheme::Group3:
      SkipEol();
      if (twoDimensional_ && bits_.Read(1) == 0) {
        ok = Decode2D();
      } else {
        ok = Decode1D();
      }
      break;
    case TScheme::Group4:
      ok = Decode2D();
      break;
  }
  if (!ok || bits_.Overrun()) return false;
  FillRow(current_, width_, row);
  FinishRow();
  return true;
}

void TCcittDecoder::Push(int position) {
  // An empty run still counts: two equal changes stay in the row, and the
  // next row's b1 and b2 may fall on them. Encoders that code a zero-length
  // run (horizontal mode with a run of 0 after the first) take their next
  // reference row that way, and so does libtiff.
  current_.push_back(position);
}

void TCcittDecoder::FinishRow() {
  while (!current_.empty() && current_.back() >= width_) current_.pop_back();
  reference_.swap(current_);
  reference_.insert(reference_.end(), 3, width_);
}

void TCcittDecoder::SkipEol() {
  // Zero fill bits and end-of-line codes (eleven zeros and a one) may
  // precede a row; anything else is row data and stays unread.
  while (SkipOneEol()) {
  }
}

bool TCcittDecoder::SkipOneEol() {
  TMsbBitReader probe = bits_;
  int zeros = 0;
  while (zeros < kMaxFillBits && !probe.AtEnd()) {
    std::uint32_t next = probe.Peek(16);
    if (next != 0) {
      int lead = std::countl_zero(next) - 16;
      zeros += lead;
      probe.Skip(lead + 1);
      if (zeros < 11) return false;
      bits_ = probe;
      return true;
    }
    zeros += 16;
    probe.Skip(16);
  }
  return false;
}

bool TCcittDecoder::ReadRun(bool white, int& run) {
  const TTables& t = Tables();
  run = 0;
  for (;;) {
    const TRunEntry& e = white ? t.White[bits_.Peek(TTables::kWhiteBits)] : t.Black[bits_.Peek(TTables::kBlackBits)];
    if (e.Kind == rkInvalid) return false;
    bits_.Skip(e.Length);
    // Keep long chains of make-up codes from overflowing; the position is
    // clipped to the row anyway.
    run = std::min(run + e.Run, 2 * width_ + 2560);
    if (e.Kind == rkTerminating) return !bits_.Overrun();
    if (bits_.Overrun()) return false;
  }
}

bool TCcittDecoder::Decode1D() {
  int a0 = 0;
  bool white = true;
  while (a0 < width_) {
    int run = 0;
    if (!ReadRun(white, run)) return false;
    // A run past the end of the row is clipped to it.
    a0 = std::min(a0 + run, width_);
    Push(a0);
    if (current_.size() > MaxChanges(width_)) return false;
    white = !white;
  }
  return true;
}

bool TCcittDecoder::Decode2D() {
  const TTables& t = Tables();
  int a0 = -1;  // before the first pixel
  bool white = true;
  std::size_t j = 0;  // index of b1 in the reference row
  const std::size_t last = reference_.size() - 1;
  while (a0 < width_) {
    // b1: the first change right of a0 whose colour is the opposite of the
    // current colour (even indices change to black). The reference row never
    // decreases and neither does a0, so b1 is never more than two entries
    // left of the previous one.
    j = j >= 2 ? j - 2 : 0;
    std::size_t parity = white ? 0 : 1;
    while (j < last && (reference_[j] <= a0 || (j & 1) != parity)) ++j;
    int b1 = reference_[j];
    int b2 = reference_[std::min(j + 1, last)];

    const TModeEntry& m = t.Modes[bits_.Peek(TTables::kModeBits)];
    bits_.Skip(m.Length);
    int start = a0 < 0 ? 0 : a0;
    switch (m.Mode) {
      case mdPass:
        a0 = b2;
        break;
      case mdHorizontal: {
        int r1 = 0;
        int r2 = 0;
        if (!ReadRun(white, r1) || !ReadRun(!white, r2)) return false;
        int a1 = std::min(start + r1, width_);
        int a2 = std::min(a1 + r2, width_);
        Push(a1);
        Push(a2);
        a0 = a2;
        break;
      }
      case mdV0: case mdVR1: case mdVR2: case mdVR3: case mdVL1: case mdVL2: case mdVL3: {
        static constexpr int kOffset[] = {0, 0, 0, 0, 1, 2, 3, -1, -2, -3};
        int a1 = b1 + kOffset[m.Mode];
        if (a1 < start) return false;  // a colour change cannot go backwards
        a1 = std::min(a1, width_);
        Push(a1);
        a0 = a1;
        white = !white;
        break;
      }
      default:
        return false;  // invalid code, uncompressed-mode extension or an end-of-line inside a row
    }
    if (bits_.Overrun() || current_.size() > MaxChanges(width_)) return false;
  }
  return true;
}

}  // namespace pictaro::ccitt
