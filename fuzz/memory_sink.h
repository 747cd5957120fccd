#pragma once
// A byte sink in memory for the fuzz targets that write what they read.
#include <cstring>
#include <vector>

#include "imaging/codec.h"

namespace pictaro {

class TMemorySink final : public TByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::uint64_t Position() const override { return bytes_.size(); }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset <= bytes_.size() && size <= bytes_.size() - offset) std::memcpy(bytes_.data() + offset, data, size);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pictaro
