/*
 * Builds the table of libjxl functions once, on the first call. It opens the library by its
 * soname, looks up by name each function the JPEG XL codec calls, and returns either the whole
 * table or, when the library or any function is missing, an empty table carrying the reason. The
 * define placed before the include keeps the header's macros from renaming this table's own
 * fields.
 */
#define PICTARO_JXL_LIBRARY_LOADER
#include "imaging/formats/jxl_library.h"

#include "imaging/formats/library_loader.h"

namespace pictaro {

const TJxlLibrary& JxlLibrary() {
  // A function-local static is initialised once even with concurrent callers, so the library is
  // opened and searched at most once per process.
  static const TJxlLibrary library = [] {
    TJxlLibrary t;
    TLibraryLoader loader(PICTARO_LIBJXL_SONAME);
    if (!loader.Opened()) return loader.Result(t);
    loader.Find(t.JxlDecoderCloseInput, "JxlDecoderCloseInput");
    loader.Find(t.JxlDecoderCreate, "JxlDecoderCreate");
    loader.Find(t.JxlDecoderDestroy, "JxlDecoderDestroy");
    loader.Find(t.JxlDecoderGetBasicInfo, "JxlDecoderGetBasicInfo");
    loader.Find(t.JxlDecoderGetBoxType, "JxlDecoderGetBoxType");
    loader.Find(t.JxlDecoderGetColorAsEncodedProfile, "JxlDecoderGetColorAsEncodedProfile");
    loader.Find(t.JxlDecoderGetColorAsICCProfile, "JxlDecoderGetColorAsICCProfile");
    loader.Find(t.JxlDecoderGetICCProfileSize, "JxlDecoderGetICCProfileSize");
    loader.Find(t.JxlDecoderImageOutBufferSize, "JxlDecoderImageOutBufferSize");
    loader.Find(t.JxlDecoderProcessInput, "JxlDecoderProcessInput");
    loader.Find(t.JxlDecoderReleaseBoxBuffer, "JxlDecoderReleaseBoxBuffer");
    loader.Find(t.JxlDecoderSetBoxBuffer, "JxlDecoderSetBoxBuffer");
    loader.Find(t.JxlDecoderSetDecompressBoxes, "JxlDecoderSetDecompressBoxes");
    loader.Find(t.JxlDecoderSetImageOutBuffer, "JxlDecoderSetImageOutBuffer");
    loader.Find(t.JxlDecoderSetInput, "JxlDecoderSetInput");
    loader.Find(t.JxlDecoderSetUnpremultiplyAlpha, "JxlDecoderSetUnpremultiplyAlpha");
    loader.Find(t.JxlDecoderSubscribeEvents, "JxlDecoderSubscribeEvents");
    loader.Find(t.JxlSignatureCheck, "JxlSignatureCheck");
    return loader.Result(t);
  }();
  return library;
}

}  // namespace pictaro
