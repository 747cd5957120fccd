/*
 * Carries out loading, probing and saving for TImageIO. A load picks the codec by the path's
 * extension, maps the file, runs the reader into a TDecodeTarget, then moves whatever was decoded
 * into the caller's image and alpha. A save brings the image to 1-bit or 24-bit, writes it through
 * a buffered sink over an AtomicFile, and commits or discards that file. Each operation sets
 * Aborting first and clears it only once the file is open, so a FileError thrown by opening leaves
 * Aborting set.
 */
#include "imaging/image_io.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "base/mapped_file.h"
#include "imaging/pixel_convert.h"

namespace pictaro {
namespace {

// A sink over an AtomicFile with a write buffer.
class TFileSink final : public TByteSink {
 public:
  explicit TFileSink(AtomicFile& file) : file_(file) { buffer_.reserve(kBufferSize); }
  void Write(const void* data, std::size_t size) override {
    // The buffer is flushed before the new bytes would overflow it, keeping file order.
    if (buffer_.size() + size > kBufferSize) Flush();
    // Blocks at least as large as the buffer bypass it and go straight to the file, after the
    // flush above.
    if (size >= kBufferSize) {
      file_.Write(data, size);
    } else {
      const auto* p = static_cast<const std::uint8_t*>(data);
      buffer_.insert(buffer_.end(), p, p + size);
    }
    // Counts every byte handed over, buffered or not, so Position is the logical end of the
    // output.
    position_ += size;
  }
  std::uint64_t Position() const override { return position_; }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override;
  void Flush() {
    if (!buffer_.empty()) file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  AtomicFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
};

void TFileSink::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  // Flushing first puts the bytes being overwritten in the file; pwrite leaves the descriptor's
  // offset unchanged.
  Flush();
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    // Short writes continue from where they stopped, and an interrupted call is retried.
    ssize_t n = ::pwrite(file_.Fd(), p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(file_.Target(), errno);
    }
    p += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

// Drops the metadata blocks over the limit, with a warning each: the picture
// is still read, its blocks are not kept.
void DropLargeMetadata(TPictureMetadata& metadata, std::size_t most, std::vector<std::string>& warnings) {
  struct TBlock {
    const char* Name;
    // References, so the assignment below empties the block in place.
    std::vector<std::uint8_t>& Bytes;
  } blocks[] = {{"Exif", metadata.Exif}, {"XMP", metadata.Xmp}, {"IPTC", metadata.Iptc}, {"ICC profile", metadata.Icc}};
  for (TBlock& b : blocks) {
    // A block of exactly `most` bytes is kept.
    if (b.Bytes.size() <= most) continue;
    warnings.push_back(std::string(b.Name) + " block of " + std::to_string(b.Bytes.size()) +
                       " bytes dropped: more than the limit of " + std::to_string(most));
    b.Bytes = {};
  }
}

}  // namespace

void TImageIO::Fail(TReadError code, std::string reason) {
  Aborting = true;
  LastErrorCode = code;
  LastError = std::move(reason);
}

const TCodec* TImageIO::ReadFile(const std::string& path, TDecodeTarget& target) {
  // Set before anything can throw, so an open failure leaves the failure flag raised.
  Aborting = true;
  LastError.clear();
  LastErrorCode = TReadError::None;
  Warnings.clear();
  const TCodec* codec = CodecForPath(path);
  if (!codec || !codec->Read) {
    Fail(TReadError::Unsupported, "unsupported file type");
    return nullptr;
  }
  FormatParams.ClearInformation();
  MappedFile file(path);  // throws FileError: the image stays as it was
  Aborting = false;
  TCodecStatus error = codec->Read(file.Bytes(), FormatParams, Limits, target);
  // The row sink is finished only when streaming began and the read succeeded.
  if (target.Started && !error.Failed()) target.Rows->Finish(target.Image, target.Alpha);
  Warnings = std::move(target.Warnings);
  // The reader's warnings and the metadata limit both apply after a failure too.
  DropLargeMetadata(FormatParams.Metadata, Limits.MaxMetadataBytes, Warnings);
  if (error.Failed()) {
    Fail(error.Code, std::move(error.Detail));
    return nullptr;
  }
  return codec;
}

void TImageIO::LoadFromFile(const std::string& path, TWorkBitmap& image, TAlphaMask& alpha, TRowSink* rows) {
  TDecodeTarget target;
  target.Rows = rows;
  const TCodec* codec = ReadFile(path, target);
  // A partial image replaces the old one only when the target holds pixels; an alpha of another
  // size is discarded.
  if (!target.Image.Empty()) {  // also after a failure: the rows decoded so far
    image = std::move(target.Image);
    alpha = std::move(target.Alpha);
    if (!alpha.Empty() && (alpha.Width != image.Width() || alpha.Height != image.Height())) alpha = TAlphaMask{};
  }
  if (!codec) return;
  // A successful read that leaves neither a decoded image nor an earlier one fails with NoImage.
  if (target.Image.Empty() && image.Empty()) {
    Fail(TReadError::NoImage, "no image data");
    return;
  }
  FormatParams.FileName = path;
  FormatParams.FileType = codec->FileType;
}

void TImageIO::ProbeFile(const std::string& path) {
  TDecodeTarget target;
  target.HeaderOnly = true;
  const TCodec* codec = ReadFile(path, target);
  if (!codec) return;
  FormatParams.FileName = path;
  FormatParams.FileType = codec->FileType;
}

void TImageIO::SaveToFile(const std::string& path, TWorkBitmap& image, const TAlphaMask& alpha) {
  const TCodec* codec = CodecForPath(path);
  if (!codec || !codec->Write) {
    Fail(TReadError::Unsupported, "no writer for this file type");
    return;
  }
  SaveWith(*codec, path, image, alpha);
}

void TImageIO::SaveWith(const TCodec& codec, const std::string& path, TWorkBitmap& image, const TAlphaMask& alpha) {
  Aborting = true;
  LastError.clear();
  LastErrorCode = TReadError::None;
  if (!codec.Write) {
    Fail(TReadError::Unsupported, std::string("writing ") + codec.Name + " files is not available");
    return;
  }
  if (image.Empty()) {
    Fail(TReadError::NoImage, "no image to save");
    return;
  }
  // Other pixel formats are converted in place, so the caller's image changes even if the write
  // then fails.
  if (image.PixelFormat() != pf1Bit && image.PixelFormat() != pf24Bit) ConvertToPixelFormat24(image);
  AtomicFile file(path);  // throws FileError when the folder is not writable
  TFileSink sink(file);
  Aborting = false;
  // An empty alpha reaches the writer as null.
  const TAlphaMask* a = alpha.Empty() ? nullptr : &alpha;
  TCodecStatus error = codec.Write(image, a, FormatParams, sink);
  if (error.Failed()) {
    file.Discard();  // a failed writer leaves the old file as it was
    Fail(error.Code, std::move(error.Detail));
    return;
  }
  // The buffered tail must reach the file before the commit.
  sink.Flush();
  file.Commit();
}

}  // namespace pictaro
