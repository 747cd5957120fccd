#pragma once
// A whole file mapped read-only into memory: readers see it as one byte span
// and check every length against its size before use.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pictaro {

class MappedFile {
 public:
  // Throws FileError when the file cannot be opened or mapped.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace pictaro
