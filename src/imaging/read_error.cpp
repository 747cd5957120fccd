/*
 * Turns each TReadError enumerator into its fixed name.
 */
#include "imaging/read_error.h"

namespace pictaro {

const char* ReadErrorName(TReadError code) {
  switch (code) {
    case TReadError::None: return "";
    case TReadError::Truncated: return "Truncated";
    case TReadError::BadSignature: return "BadSignature";
    case TReadError::TooLarge: return "TooLarge";
    case TReadError::Unsupported: return "Unsupported";
    case TReadError::Corrupt: return "Corrupt";
    case TReadError::NoImage: return "NoImage";
    case TReadError::CodecFailed: return "CodecFailed";
    case TReadError::FileSystem: return "FileSystem";
    case TReadError::OutOfMemory: return "OutOfMemory";
    case TReadError::Refused: return "Refused";
  }
  // A value outside the enumerators, which the switch does not cover, is reported as Corrupt.
  return "Corrupt";
}

}  // namespace pictaro
