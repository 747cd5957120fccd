/*
 * Encodes the rows of the TIFF writer's single strip, under the chosen compression, straight into
 * a TByteSink. Callers pass every row to Row and then call Finish, without which buffered bytes
 * and the end of a code stream are never written. The PackBits, LZW and CCITT encoders collect
 * output in a vector and hand it to the sink once it reaches kFlushBytes; Finish flushes whatever
 * remains.
 */
#include "imaging/formats/tiff_strip_encoder.h"

#include <vector>

#include "imaging/formats/ccitt_encode.h"
#include "imaging/formats/lzw_encoder.h"
#include "imaging/formats/packbits.h"
#include "imaging/formats/tiff_tags.h"

namespace pictaro::tiff {
namespace {

// Pending output is handed to the sink once it reaches this size.
constexpr std::size_t kFlushBytes = 1 << 16;

// With atLeast 0 any pending bytes are flushed, and an empty buffer never reaches the sink.
// Example: 65535 pending bytes stay put against kFlushBytes, while 65536 are written and cleared.
void Drain(std::vector<std::uint8_t>& bytes, TByteSink& sink, std::size_t atLeast) {
  if (bytes.size() < atLeast || bytes.empty()) return;
  sink.Write(bytes.data(), bytes.size());
  bytes.clear();
}

class TRawEncoder final : public TStripEncoder {
 public:
  explicit TRawEncoder(TByteSink& sink) : sink_(sink) {}
  // Rows go to the sink immediately, so Finish has nothing left to do.
  void Row(std::span<const std::uint8_t> row) override { sink_.Write(row.data(), row.size()); }
  void Finish() override {}

 private:
  TByteSink& sink_;
};

// Each row is packed on its own, as TIFF readers expect.
class TPackBitsEncoder final : public TStripEncoder {
 public:
  explicit TPackBitsEncoder(TByteSink& sink) : sink_(sink) {}
  void Row(std::span<const std::uint8_t> row) override {
    // Appends the packed row to out_, so runs never cross a row boundary.
    PackBitsEncode(row, out_);
    Drain(out_, sink_, kFlushBytes);
  }
  void Finish() override { Drain(out_, sink_, 0); }

 private:
  TByteSink& sink_;
  std::vector<std::uint8_t> out_;
};

// One LZW code stream over the whole strip.
class TLzwStripEncoder final : public TStripEncoder {
 public:
  // out_ is declared before encoder_, so it already exists when the encoder is given it as its
  // output buffer.
  explicit TLzwStripEncoder(TByteSink& sink) : sink_(sink), encoder_(TLzwVariant::Tiff, 9, out_) {}
  void Row(std::span<const std::uint8_t> row) override {
    encoder_.Add(row);
    Drain(out_, sink_, kFlushBytes);
  }
  void Finish() override {
    // The encoder's closing codes must be emitted before the last drain, or the strip would end
    // mid-stream.
    encoder_.Finish();
    Drain(out_, sink_, 0);
  }

 private:
  TByteSink& sink_;
  std::vector<std::uint8_t> out_;
  TLzwEncoder encoder_;
};

class TCcittStripEncoder final : public TStripEncoder {
 public:
  TCcittStripEncoder(int width, ccitt::TScheme scheme, bool twoD, TByteSink& sink)
      : sink_(sink), encoder_(width, scheme, twoD) {}
  void Row(std::span<const std::uint8_t> row) override {
    encoder_.EncodeRow(row.data());
    // Drains the encoder's own buffer in place; clearing it through the reference leaves the
    // encoder to refill it.
    Drain(encoder_.Bytes(), sink_, kFlushBytes);
  }
  void Finish() override {
    encoder_.Finish();
    Drain(encoder_.Bytes(), sink_, 0);
  }

 private:
  TByteSink& sink_;
  ccitt::TCcittEncoder encoder_;
};

}  // namespace

// Any code not listed, tcNone included, gets the raw encoder. The width is only passed to the
// CCITT encoders.
std::unique_ptr<TStripEncoder> MakeStripEncoder(std::uint32_t compression, std::uint32_t t4Options, int width,
                                                TByteSink& sink) {
  switch (compression) {
    case tcPackBits: return std::make_unique<TPackBitsEncoder>(sink);
    case tcLzw: return std::make_unique<TLzwStripEncoder>(sink);
    case tcCcittRle:
      return std::make_unique<TCcittStripEncoder>(width, ccitt::TScheme::ModifiedHuffman, false, sink);
    case tcCcittFax3:
      return std::make_unique<TCcittStripEncoder>(width, ccitt::TScheme::Group3, (t4Options & 1) != 0, sink);
    case tcCcittFax4: return std::make_unique<TCcittStripEncoder>(width, ccitt::TScheme::Group4, true, sink);
    default: return std::make_unique<TRawEncoder>(sink);
  }
}

}  // namespace pictaro::tiff
