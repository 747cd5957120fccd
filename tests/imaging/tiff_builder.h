#pragma once
// Builds small TIFF files byte by byte, hostile ones included: every offset
// and count is whatever the test says.
#include <cstdint>
#include <string>
#include <vector>

namespace pictaro::test {

class TiffBuilder {
 public:
  explicit TiffBuilder(bool bigEndian = false) : big_(bigEndian) {
    bytes_ = {std::uint8_t(big_ ? 'M' : 'I'), std::uint8_t(big_ ? 'M' : 'I')};
    Put16(42);
    Put32(0);
  }

  // Appends raw bytes (image data, value blocks); returns their offset.
  std::uint32_t Data(const std::vector<std::uint8_t>& data) {
    auto at = std::uint32_t(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    if (bytes_.size() % 2) bytes_.push_back(0);
    return at;
  }

  // Entries of the directory being built. Values of SHORT (3) or LONG (4)
  // entries that do not fit in four bytes are placed in a value block.
  void Short(std::uint16_t tag, std::vector<std::uint32_t> values) { Ints(tag, 3, values); }
  void Long(std::uint16_t tag, std::vector<std::uint32_t> values) { Ints(tag, 4, values); }
  void Rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
    std::vector<std::uint8_t> v;
    Append32(v, num);
    Append32(v, den);
    Raw(tag, 5, 1, Data(v));
  }
  void Ascii(std::uint16_t tag, const std::string& text) {
    std::vector<std::uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    if (v.size() <= 4) {
      v.resize(4, 0);
      entries_.push_back({tag, 2, std::uint32_t(text.size() + 1), v});
    } else {
      Raw(tag, 2, std::uint32_t(v.size()), Data(v));
    }
  }
  // An entry whose value field is `offsetOrValue` as it stands.
  void Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t offsetOrValue) {
    std::vector<std::uint8_t> v;
    Append32(v, offsetOrValue);
    entries_.push_back({tag, type, count, v});
  }

  // Writes the directory (entries in the order given) with `next` as the
  // next-directory offset; the first one becomes the header's. Returns its offset.
  std::uint32_t Directory(std::uint32_t next = 0) {
    if (bytes_.size() % 2) bytes_.push_back(0);
    auto at = std::uint32_t(bytes_.size());
    Put16(std::uint16_t(entries_.size()));
    for (const auto& e : entries_) {
      Put16(e.Tag);
      Put16(e.Type);
      Put32(e.Count);
      bytes_.insert(bytes_.end(), e.Value.begin(), e.Value.end());
    }
    Put32(next);
    entries_.clear();
    if (!haveFirst_) {
      Patch32(4, at);
      haveFirst_ = true;
    }
    return at;
  }

  void Patch32(std::size_t at, std::uint32_t v) {
    std::vector<std::uint8_t> b;
    Append32(b, v);
    for (int i = 0; i < 4; ++i) bytes_[at + std::size_t(i)] = b[std::size_t(i)];
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  struct Entry {
    std::uint16_t Tag;
    std::uint16_t Type;
    std::uint32_t Count;
    std::vector<std::uint8_t> Value;  // 4 bytes
  };

  void Ints(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> v;
    for (std::uint32_t x : values) type == 3 ? Append16(v, std::uint16_t(x)) : Append32(v, x);
    if (v.size() <= 4) {
      v.resize(4, 0);
      entries_.push_back({tag, type, std::uint32_t(values.size()), v});
    } else {
      Raw(tag, type, std::uint32_t(values.size()), Data(v));
    }
  }
  void Append16(std::vector<std::uint8_t>& v, std::uint16_t x) const {
    if (big_) {
      v.push_back(std::uint8_t(x >> 8));
      v.push_back(std::uint8_t(x));
    } else {
      v.push_back(std::uint8_t(x));
      v.push_back(std::uint8_t(x >> 8));
    }
  }
  void Append32(std::vector<std::uint8_t>& v, std::uint32_t x) const {
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(big_ ? x >> (24 - 8 * i) : x >> (8 * i)));
  }
  void Put16(std::uint16_t x) { Append16(bytes_, x); }
  void Put32(std::uint32_t x) { Append32(bytes_, x); }

  bool big_;
  bool haveFirst_ = false;
  std::vector<std::uint8_t> bytes_;
  std::vector<Entry> entries_;
};

}  // namespace pictaro::test
