#pragma once
// libjxl is loaded when a JPEG XL picture is first read, not at the start of
// every command: with the Highway library it brings, loading it and running
// its start-up code cost each start a few milliseconds that a command on
// JPEG files never needed. Included by jxl.cpp only.
#include <jxl/decode.h>

#include <string>

namespace pictaro {

// The libjxl functions the codec calls, found when it is first needed.
struct TJxlLibrary {
  decltype(&::JxlDecoderCloseInput) JxlDecoderCloseInput = nullptr;
  decltype(&::JxlDecoderCreate) JxlDecoderCreate = nullptr;
  decltype(&::JxlDecoderDestroy) JxlDecoderDestroy = nullptr;
  decltype(&::JxlDecoderGetBasicInfo) JxlDecoderGetBasicInfo = nullptr;
  decltype(&::JxlDecoderGetBoxType) JxlDecoderGetBoxType = nullptr;
  decltype(&::JxlDecoderGetColorAsEncodedProfile) JxlDecoderGetColorAsEncodedProfile = nullptr;
  decltype(&::JxlDecoderGetColorAsICCProfile) JxlDecoderGetColorAsICCProfile = nullptr;
  decltype(&::JxlDecoderGetICCProfileSize) JxlDecoderGetICCProfileSize = nullptr;
  decltype(&::JxlDecoderImageOutBufferSize) JxlDecoderImageOutBufferSize = nullptr;
  decltype(&::JxlDecoderProcessInput) JxlDecoderProcessInput = nullptr;
  decltype(&::JxlDecoderReleaseBoxBuffer) JxlDecoderReleaseBoxBuffer = nullptr;
  decltype(&::JxlDecoderSetBoxBuffer) JxlDecoderSetBoxBuffer = nullptr;
  decltype(&::JxlDecoderSetDecompressBoxes) JxlDecoderSetDecompressBoxes = nullptr;
  decltype(&::JxlDecoderSetImageOutBuffer) JxlDecoderSetImageOutBuffer = nullptr;
  decltype(&::JxlDecoderSetInput) JxlDecoderSetInput = nullptr;
  decltype(&::JxlDecoderSetUnpremultiplyAlpha) JxlDecoderSetUnpremultiplyAlpha = nullptr;
  decltype(&::JxlDecoderSubscribeEvents) JxlDecoderSubscribeEvents = nullptr;
  decltype(&::JxlSignatureCheck) JxlSignatureCheck = nullptr;
  std::string Error;  // why the library could not be loaded; empty when it was
};

// Loads libjxl on the first call (once, safe from any thread); the
// table's Error says when it could not be loaded, and its functions are
// then all null.
const TJxlLibrary& JxlLibrary();

}  // namespace pictaro

// The codec's calls keep their names and go through the table.
#ifndef PICTARO_JXL_LIBRARY_LOADER
#define JxlDecoderCloseInput (::pictaro::JxlLibrary().JxlDecoderCloseInput)
#define JxlDecoderCreate (::pictaro::JxlLibrary().JxlDecoderCreate)
#define JxlDecoderDestroy (::pictaro::JxlLibrary().JxlDecoderDestroy)
#define JxlDecoderGetBasicInfo (::pictaro::JxlLibrary().JxlDecoderGetBasicInfo)
#define JxlDecoderGetBoxType (::pictaro::JxlLibrary().JxlDecoderGetBoxType)
#define JxlDecoderGetColorAsEncodedProfile (::pictaro::JxlLibrary().JxlDecoderGetColorAsEncodedProfile)
#define JxlDecoderGetColorAsICCProfile (::pictaro::JxlLibrary().JxlDecoderGetColorAsICCProfile)
#define JxlDecoderGetICCProfileSize (::pictaro::JxlLibrary().JxlDecoderGetICCProfileSize)
#define JxlDecoderImageOutBufferSize (::pictaro::JxlLibrary().JxlDecoderImageOutBufferSize)
#define JxlDecoderProcessInput (::pictaro::JxlLibrary().JxlDecoderProcessInput)
#define JxlDecoderReleaseBoxBuffer (::pictaro::JxlLibrary().JxlDecoderReleaseBoxBuffer)
#define JxlDecoderSetBoxBuffer (::pictaro::JxlLibrary().JxlDecoderSetBoxBuffer)
#define JxlDecoderSetDecompressBoxes (::pictaro::JxlLibrary().JxlDecoderSetDecompressBoxes)
#define JxlDecoderSetImageOutBuffer (::pictaro::JxlLibrary().JxlDecoderSetImageOutBuffer)
#define JxlDecoderSetInput (::pictaro::JxlLibrary().JxlDecoderSetInput)
#define JxlDecoderSetUnpremultiplyAlpha (::pictaro::JxlLibrary().JxlDecoderSetUnpremultiplyAlpha)
#define JxlDecoderSubscribeEvents (::pictaro::JxlLibrary().JxlDecoderSubscribeEvents)
#define JxlSignatureCheck (::pictaro::JxlLibrary().JxlSignatureCheck)
#endif
