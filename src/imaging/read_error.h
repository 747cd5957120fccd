#pragma once
// Why a reader or writer failed: a code to decide by, beside a text to show.
// Callers branch on the code (a truncated file, a file of another format, a
// picture over the limits...) and never on the wording of the text, which
// may name sizes, tags or the library's own message.
#include <cstdint>
#include <string>

namespace pictaro {

enum class TReadError : std::uint8_t {
  None,          // success
  Truncated,     // the file ends before the data it declares
  BadSignature,  // not a file of the format its extension names
  TooLarge,      // over the limits (TLimits) or over what the format can hold
  Unsupported,   // a valid file or picture using something this build does not read or write
  Corrupt,       // data that contradicts itself or the format
  NoImage,       // nothing to read or to save
  CodecFailed,   // the codec library could not start or gave up without a reason of the file's
  // Failures around the codecs, reported the same way by the batch run:
  FileSystem,   // the file could not be opened, created or renamed
  OutOfMemory,  // over the memory budget, or an allocation failed
  Refused,      // the run would not write this file (it would replace another picture of the run)
};

// The code's stable name, the enumerator's own ("Truncated", "BadSignature",
// "TooLarge"...; "" for None). Scripts read it from --json; a name is never
// changed or reused once shipped.
const char* ReadErrorName(TReadError code);

// The outcome of a reader or writer: success, or a code with its detail
// ("truncated PNG data", "unsupported TIFF compression 34713").
struct TCodecStatus {
  TReadError Code = TReadError::None;
  std::string Detail;

  TCodecStatus() = default;
  TCodecStatus(TReadError code, std::string detail) : Code(code), Detail(std::move(detail)) {}

  bool Failed() const { return Code != TReadError::None; }
};

// A helper's text reason as a status of the given code; success when the
// text is empty. For helpers whose every failure is of one kind.
inline TCodecStatus StatusOf(TReadError code, std::string detail) {
  if (detail.empty()) return {};
  return {code, std::move(detail)};
}

}  // namespace pictaro
