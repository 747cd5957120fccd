/*
 * Builds a row-by-row decoder for one TIFF strip or tile under each supported compression. Each
 * NextRow call returns one decoded row, or null with the reason stored in error_. MakeRowDecoder
 * bit-reverses the chunk first when the fill order is 2. It then moves that copy into the
 * decoder's Owned vector, so the span the decoder was built over lives as long as the decoder.
 * CanDecompress accepts the same codes that MakeDecoder handles, so callers can reject a file
 * before any decoder is made. A returned row points into the file data, a decoder-owned row
 * buffer, or the LZW chunk buffer.
 */
#include "imaging/formats/tiff_row_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/formats/ccitt_decode.h"
#include "imaging/formats/lzw_tiff.h"
#include "imaging/formats/packbits.h"

namespace pictaro::tiff {
namespace {

// Holds the bit-reversed copy of the chunk data when the fill order asks
// for one, so the span the decoders read stays valid.
class TOwningDecoder : public TRowDecoder {
 public:
  // Filled only after the decoder is constructed over this data. Moving a vector hands its buffer
  // over, so spans taken from it before the move still point at live bytes.
  std::vector<std::uint8_t> Owned;
};

// Uncompressed rows are read where they lie in the file.
class TRawRows final : public TOwningDecoder {
 public:
  TRawRows(std::span<const std::uint8_t> data, std::size_t rowBytes) : data_(data), rowBytes_(rowBytes) {}
  const std::uint8_t* NextRow() override {
    // Written as a remaining-size test so it cannot overflow, since pos_ only advances after
    // passing it. Example: 100 bytes with 30-byte rows gives three rows; the fourth call sees 10
    // bytes left and fails.
    if (data_.size() - pos_ < rowBytes_) {
      error_ = {TReadError::Truncated, "the uncompressed data ends early"};
      return nullptr;
    }
    // The row is returned in place, with no copy, so it lives as long as the chunk data.
    const std::uint8_t* row = data_.data() + pos_;
    pos_ += rowBytes_;
    return row;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t rowBytes_;
  std::size_t pos_ = 0;
};

class TPackBitsRows final : public TOwningDecoder {
 public:
  TPackBitsRows(std::span<const std::uint8_t> data, std::size_t rowBytes) : decoder_(data), row_(rowBytes) {}
  const std::uint8_t* NextRow() override {
    // Each call asks the unpacker for the next row_.size() bytes, continuing from where the
    // previous row stopped; a short read is reported as truncation.
    if (!decoder_.Read(row_.data(), row_.size())) {
      error_ = {TReadError::Truncated, "the PackBits data ends early"};
      return nullptr;
    }
    return row_.data();
  }

 private:
  TPackBitsDecoder decoder_;
  std::vector<std::uint8_t> row_;
};

class TCcittRows final : public TOwningDecoder {
 public:
  // The CCITT decoder works in pixels (Width), while row_ holds the packed RowBytes it writes.
  TCcittRows(std::span<const std::uint8_t> data, const TChunkShape& shape, ccitt::TScheme scheme, bool twoD)
      : decoder_(data, int(shape.Width), scheme, twoD), row_(shape.RowBytes) {}
  const std::uint8_t* NextRow() override {
    if (!decoder_.DecodeRow(row_.data())) {
      error_ = {TReadError::Corrupt, "corrupt CCITT data"};
      return nullptr;
    }
    return row_.data();
  }

 private:
  ccitt::TCcittDecoder decoder_;
  std::vector<std::uint8_t> row_;
};

// The shared TIFF LZW coder decodes a whole chunk at once; the rows it
// completed before a fault are still handed out.
class TLzwRows final : public TOwningDecoder {
 public:
  TLzwRows(std::span<const std::uint8_t> data, const TChunkShape& shape)
      : rowBytes_(shape.RowBytes), decoded_(shape.Buffer ? *shape.Buffer : own_) {
    // A code of at least 9 bits stands for at most 4096 bytes: rows the data
    // cannot hold are not allocated for.
    const std::uint64_t most = (std::uint64_t(data.size()) * 8 / 9 + 1) * 4096;
    // With 1000-byte rows that is 36864/1000+1 = 37 rows, so a chunk declaring 10000 rows limits
    // the decode to 37000 bytes.
    std::uint64_t rows = std::min<std::uint64_t>(shape.Rows, most / rowBytes_ + 1);
    // The status is kept rather than raised here, so rows completed before a fault are still
    // served by NextRow.
    lzwError_ = LzwDecodeTiff(data, decoded_, std::size_t(rows * rowBytes_));
  }
  const std::uint8_t* NextRow() override {
    // The end of the requested row must lie inside the decoded bytes, so a half-decoded row counts
    // as missing. A stored LZW fault takes precedence over the generic truncation message.
    if ((next_ + 1) * rowBytes_ > decoded_.size()) {
      error_ = lzwError_.Failed() ? lzwError_ : TCodecStatus{TReadError::Truncated, "the LZW data ends early"};
      return nullptr;
    }
    return decoded_.data() + rowBytes_ * next_++;
  }

 private:
  std::size_t rowBytes_;
  std::vector<std::uint8_t> own_;
  std::vector<std::uint8_t>& decoded_;
  TCodecStatus lzwError_;
  std::size_t next_ = 0;
};

class TDeflateRows final : public TOwningDecoder {
 public:
  TDeflateRows(std::span<const std::uint8_t> data, std::size_t rowBytes) : row_(rowBytes) {
    stream_.next_in = const_cast<Bytef*>(data.data());  // zlib's interface is not const-correct
    // avail_in is a uInt, so input is capped at 2^31-1 bytes; only that prefix of a longer chunk
    // is ever inflated.
    stream_.avail_in = uInt(std::min<std::size_t>(data.size(), 0x7FFFFFFF));
    // inflateInit expects a zlib-wrapped stream; a failed init leaves ok_ false and every NextRow
    // fails.
    ok_ = inflateInit(&stream_) == Z_OK;
  }
  ~TDeflateRows() override { inflateEnd(&stream_); }
  const std::uint8_t* NextRow() override {
    if (!ok_) return Fail();
    stream_.next_out = row_.data();
    stream_.avail_out = uInt(row_.size());
    // Inflates until the whole row is filled, however the compressed input splits across calls.
    while (stream_.avail_out > 0) {
      int rc = inflate(&stream_, Z_NO_FLUSH);
      // The stream ended with part of the row still empty, so the data is too short for the chunk.
      if (rc == Z_STREAM_END && stream_.avail_out > 0) return Fail();
      // Z_BUF_ERROR lands here as well, which is what inflate returns when the input runs out
      // mid-row.
      if (rc != Z_OK && rc != Z_STREAM_END) return Fail();
    }
    return row_.data();
  }

 private:
  // Latches ok_ to false, so later calls fail at once instead of calling inflate on a stream
  // already in error.
  const std::uint8_t* Fail() {
    ok_ = false;
    error_ = {TReadError::Corrupt, "corrupt Deflate data"};
    return nullptr;
  }
  z_stream stream_{};
  std::vector<std::uint8_t> row_;
  bool ok_ = false;
};

// Maps bit b of each byte to bit 7-b; for example 0x01 becomes 0x80, and 0x03 becomes 0xC0.
std::array<std::uint8_t, 256> BitReversal() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    table[std::size_t(i)] = std::uint8_t(r);
  }
  return table;
}

// Returns null for any code it has no decoder for (both JPEG codes included). CCITT RLE is always
// one-dimensional, Fax4 always two-dimensional, and Fax3 follows T4Options bit 0.
std::unique_ptr<TOwningDecoder> MakeDecoder(const TTiffTags& tags, std::span<const std::uint8_t> data,
                                            const TChunkShape& shape) {
  switch (tags.Compression) {
    case tcNone: return std::make_unique<TRawRows>(data, shape.RowBytes);
    case tcPackBits: return std::make_unique<TPackBitsRows>(data, shape.RowBytes);
    case tcLzw: return std::make_unique<TLzwRows>(data, shape);
    case tcAdobeDeflate: case tcDeflate: return std::make_unique<TDeflateRows>(data, shape.RowBytes);
    case tcCcittRle: return std::make_unique<TCcittRows>(data, shape, ccitt::TScheme::ModifiedHuffman, false);
    case tcCcittFax3:
      return std::make_unique<TCcittRows>(data, shape, ccitt::TScheme::Group3, (tags.T4Options & 1) != 0);
    case tcCcittFax4: return std::make_unique<TCcittRows>(data, shape, ccitt::TScheme::Group4, true);
    default: return nullptr;
  }
}

}  // namespace

// Accepts exactly the codes MakeDecoder builds decoders for.
bool CanDecompress(std::uint32_t compression) {
  switch (compression) {
    case tcNone: case tcPackBits: case tcLzw: case tcAdobeDeflate: case tcDeflate: case tcCcittRle:
    case tcCcittFax3: case tcCcittFax4:
      return true;
    default:
      return false;
  }
}

std::unique_ptr<TRowDecoder> MakeRowDecoder(const TTiffTags& tags, std::span<const std::uint8_t> data,
                                            const TChunkShape& shape) {
  // Only a fill order of exactly 2 reverses bits; every other value, including invalid ones, is
  // read as order 1.
  if (tags.FillOrder != 2) return MakeDecoder(tags, data, shape);
  // Built once, on first use; the static's initialisation is thread-safe in C++11 and later.
  static const std::array<std::uint8_t, 256> kReverse = BitReversal();
  std::vector<std::uint8_t> reversed(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) reversed[i] = kReverse[data[i]];
  // The decoder is built over `reversed` before it is moved; the move keeps the same buffer, so
  // the decoder's span stays valid.
  auto decoder = MakeDecoder(tags, reversed, shape);
  // With no decoder the copy is simply dropped along with the null result.
  if (decoder) decoder->Owned = std::move(reversed);
  return decoder;
}

}  // namespace pictaro::tiff
