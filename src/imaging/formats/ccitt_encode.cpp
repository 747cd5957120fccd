/*
 * Turns bilevel rows into CCITT code for one strip, in the modified Huffman, Group 3 or Group 4
 * scheme. Each row is first reduced to its colour-change positions. The 1-D coder writes
 * alternating white and black runs between those changes, and the 2-D coder compares them with the
 * previous row's changes kept in reference_. After each row its changes become the new reference,
 * so rows must be given in order, with Finish called once after the last.
 */
#include "imaging/formats/ccitt_encode.h"

#include <algorithm>

#include "imaging/formats/ccitt_codes.h"
#include "imaging/formats/ccitt_rows.h"

namespace pictaro::ccitt {
namespace {

void PutCode(TMsbBitWriter& bits, TCode code) { bits.Put(code.Bits, code.Length); }

}  // namespace

TCcittEncoder::TCcittEncoder(int width, TScheme scheme, bool twoDimensional)
    : width_(width), scheme_(scheme), twoDimensional_(twoDimensional) {
  // The row above the first is all white: it has no changes, only the three sentinels at width_.
  reference_.assign(3, width_);
}

void TCcittEncoder::EncodeRow(const std::uint8_t* row) {
  RowChanges(row, width_, current_);
  switch (scheme_) {
    case TScheme::ModifiedHuffman:
      Encode1D();
      bits_.AlignToByte();
      break;
    case TScheme::Group3:
      PutCode(bits_, kEol);
      if (twoDimensional_) {
        bits_.Put(firstRow_ ? 1 : 0, 1);
        if (firstRow_) {
          Encode1D();
        } else {
          Encode2D();
        }
      } else {
        Encode1D();
      }
      break;
    case TScheme::Group4:
      Encode2D();
      break;
  }
  firstRow_ = false;
  reference_.swap(current_);
  reference_.insert(reference_.end(), 3, width_);
}

void TCcittEncoder::Finish() {
  if (scheme_ == TScheme::Group3) PutCode(bits_, kEol);
  if (scheme_ == TScheme::Group4) {
    PutCode(bits_, kEol);
    PutCode(bits_, kEol);
  }
  bits_.AlignToByte();
}

void TCcittEncoder::PutRun(int run, bool white) {
  // For example, 3000 gives 2560, then make-up 384 and terminating 56 from the 440 left over.
  while (run > 2560) {
    PutCode(bits_, kExtendedMakeup[12]);
    run -= 2560;
  }
  if (run >= 64) {
    int makeup = run / 64 * 64;
    if (makeup >= 1792) {
      PutCode(bits_, kExtendedMakeup[std::size_t((makeup - 1792) / 64)]);
    } else {
      PutCode(bits_, (white ? kWhiteMakeup : kBlackMakeup)[std::size_t(makeup / 64 - 1)]);
    }
    run -= makeup;
  }
  PutCode(bits_, (white ? kWhiteTerminating : kBlackTerminating)[std::size_t(run)]);
}

void TCcittEncoder::Encode1D() {
  int a0 = 0;
  bool white = true;
  for (int change : current_) {
    PutRun(change - a0, white);
    a0 = change;
    white = !white;
  }
  PutRun(width_ - a0, white);
}

void TCcittEncoder::Encode2D() {
  std::vector<int>& cur = current_;
  // The sentinels let cur[i] and cur[i + 1] be read past the last real change.
  cur.insert(cur.end(), 3, width_);
  const std::size_t lastRef = reference_.size() - 1;
  int a0 = -1;
  bool white = true;
  std::size_t i = 0;  // a1 in the coding row
  std::size_t j = 0;  // b1 in the reference row
  while (a0 < width_) {
    while (cur[i] <= a0) ++i;
    int a1 = cur[i];
    j = j >= 2 ? j - 2 : 0;
    std::size_t parity = white ? 0 : 1;
    while (j < lastRef && (reference_[j] <= a0 || (j & 1) != parity)) ++j;
    int b1 = reference_[j];
    int b2 = reference_[std::min(j + 1, lastRef)];
    // Pass mode is used when the reference row's next change pair ends before a1.
    if (b2 < a1) {
      PutCode(bits_, kPassCode);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      PutCode(bits_, kVerticalCodes[std::size_t(a1 - b1 + 3)]);
      a0 = a1;
      white = !white;
    } else {
      int a2 = cur[i + 1];
      PutCode(bits_, kHorizontalCode);
      // a0 is -1 before the first code, so the first run counts from pixel 0.
      PutRun(a1 - std::max(a0, 0), white);
      PutRun(a2 - a1, !white);
      a0 = a2;
    }
  }
  cur.resize(cur.size() - 3);
}

}  // namespace pictaro::ccitt
