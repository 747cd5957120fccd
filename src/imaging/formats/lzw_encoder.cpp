/*
 * Turns bytes into LZW codes for GIF or TIFF. Add extends the current string through a hashed
 * table keyed by (byte, prefix code) and emits a code each time the string stops matching. Emit
 * packs codes in the variant's bit order and widens them as the table grows, while PutByte and
 * FlushBlock gather bytes into blocks for out. Add may be called repeatedly, and Finish must come
 * last.
 */
#include "imaging/formats/lzw_encoder.h"

namespace pictaro {
namespace {

// Bytes gathered before a GIF sub-block (or a chunk of TIFF output) leaves.
constexpr int kBlockBytes = 254;

}  // namespace

// With TIFF's initial width 9, clear is 256, end is 257, the first free code is 258 and valueMask
// is 255; with GIF's width 3, clear is 4 and valueMask is 3.
TLzwEncoder::TLzwEncoder(TLzwVariant variant, int initialWidth, std::vector<std::uint8_t>& out)
    : variant_(variant),
      initialWidth_(initialWidth),
      width_(initialWidth),
      maxCode_((1 << initialWidth) - 1),
      clearCode_(1 << (initialWidth - 1)),
      endCode_(clearCode_ + 1),
      nextFree_(clearCode_ + 2),
      limit_(variant == TLzwVariant::Gif ? 4095 : 4093),
      valueMask_(clearCode_ - 1),
      out_(out) {
  // -1 marks an empty slot; real keys are never negative because k is at most 255.
  keys_.fill(-1);
}

void TLzwEncoder::ClearTable() {
  keys_.fill(-1);
  nextFree_ = clearCode_ + 2;
}

void TLzwEncoder::Add(std::span<const std::uint8_t> data) {
  std::size_t i = 0;
  if (!started_) {
    if (data.empty()) return;
    started_ = true;
    Emit(clearCode_);
    current_ = data[0] & valueMask_;
    i = 1;
  }
  int c = current_;
  for (; i < data.size(); ++i) {
    const int k = data[i] & valueMask_;
    // The key packs the byte above the 12-bit prefix code, and the slot mixes both into the range
    // below kHashSize.
    const std::int32_t key = (std::int32_t(k) << 12) + c;
    int slot = (k << kHashShift) ^ c;
    if (keys_[slot] == key) {
      c = codes_[slot];
      continue;
    }
    if (keys_[slot] >= 0) {
      // Probing steps back by a second hash and stops at an empty slot, which is then the place
      // where a new entry is stored.
      const int step = slot == 0 ? 1 : kHashSize - slot;
      bool found = false;
      do {
        slot -= step;
        if (slot < 0) slot += kHashSize;
        if (keys_[slot] == key) {
          found = true;
          break;
        }
      } while (keys_[slot] >= 0);
      if (found) {
        c = codes_[slot];
        continue;
      }
    }
    // On a miss, the code of the matched string goes out, k starts the next string, and the empty
    // slot found becomes the new entry.
    Emit(c);
    c = k;
    // Once the free codes pass the limit, Clear is sent instead of a new entry; justCleared_ makes
    // that Emit reset the width.
    if (nextFree_ > limit_) {
      ClearTable();
      justCleared_ = true;
      Emit(clearCode_);
    } else {
      codes_[slot] = static_cast<std::uint16_t>(nextFree_++);
      keys_[slot] = key;
    }
  }
  current_ = c;
}

void TLzwEncoder::Finish() {
  if (!started_) {
    started_ = true;
    Emit(clearCode_);
  } else {
    Emit(current_);
  }
  Emit(endCode_);
  if (bits_ > 0) {
    // GIF fills from the low bits, so the leftover bits are already in place; TIFF shifts them up
    // to the top of the byte.
    if (variant_ == TLzwVariant::Gif)
      PutByte(static_cast<std::uint8_t>(acc_));
    else
      PutByte(static_cast<std::uint8_t>(acc_ << (8 - bits_)));
    acc_ = 0;
    bits_ = 0;
  }
  FlushBlock();
}

void TLzwEncoder::Emit(int code) {
  if (variant_ == TLzwVariant::Gif) {
    acc_ |= std::uint64_t(code) << bits_;
    bits_ += width_;
    while (bits_ >= 8) {
      PutByte(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  } else {
    acc_ = (acc_ << width_) | std::uint64_t(code);
    bits_ += width_;
    while (bits_ >= 8) {
      bits_ -= 8;
      PutByte(static_cast<std::uint8_t>(acc_ >> bits_));
    }
    acc_ &= (std::uint64_t(1) << bits_) - 1;
  }
  if (justCleared_) {
    width_ = initialWidth_;
    maxCode_ = (1 << width_) - 1;
    justCleared_ = false;
    return;
  }
  // For TIFF at width 9 (maxCode 511), the width grows when nextFree reaches 511; GIF waits until
  // it passes 511.
  const bool grow = variant_ == TLzwVariant::Gif ? nextFree_ > maxCode_ : nextFree_ >= maxCode_;
  if (grow && width_ < 12) {
    ++width_;
    if (width_ == 12)
      maxCode_ = variant_ == TLzwVariant::Gif ? 4096 : 4095;
    else
      maxCode_ = (1 << width_) - 1;
  }
}

void TLzwEncoder::PutByte(std::uint8_t b) {
  block_[blockFill_++] = b;
  if (blockFill_ >= kBlockBytes) FlushBlock();
}

void TLzwEncoder::FlushBlock() {
  if (blockFill_ == 0) return;
  if (variant_ == TLzwVariant::Gif) out_.push_back(static_cast<std::uint8_t>(blockFill_));
  out_.insert(out_.end(), block_.begin(), block_.begin() + blockFill_);
  blockFill_ = 0;
}

}  // namespace pictaro
