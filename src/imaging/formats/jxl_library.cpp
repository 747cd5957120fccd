#define PICTARO_JXL_LIBRARY_LOADER
#include "imaging/formats/jxl_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace pictaro {

const TJxlLibrary& JxlLibrary() {
  static const TJxlLibrary library = [] {
    TJxlLibrary t;
    void* handle = ::dlopen(PICTARO_LIBJXL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = ::dlerror();
      t.Error = reason ? reason : "cannot load " PICTARO_LIBJXL_SONAME;
      return t;
    }
    bool complete = true;
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
      complete = complete && function != nullptr;
    };
    find(t.JxlDecoderCloseInput, "JxlDecoderCloseInput");
    find(t.JxlDecoderCreate, "JxlDecoderCreate");
    find(t.JxlDecoderDestroy, "JxlDecoderDestroy");
    find(t.JxlDecoderGetBasicInfo, "JxlDecoderGetBasicInfo");
    find(t.JxlDecoderGetBoxType, "JxlDecoderGetBoxType");
    find(t.JxlDecoderGetColorAsEncodedProfile, "JxlDecoderGetColorAsEncodedProfile");
    find(t.JxlDecoderGetColorAsICCProfile, "JxlDecoderGetColorAsICCProfile");
    find(t.JxlDecoderGetICCProfileSize, "JxlDecoderGetICCProfileSize");
    find(t.JxlDecoderImageOutBufferSize, "JxlDecoderImageOutBufferSize");
    find(t.JxlDecoderProcessInput, "JxlDecoderProcessInput");
    find(t.JxlDecoderReleaseBoxBuffer, "JxlDecoderReleaseBoxBuffer");
    find(t.JxlDecoderSetBoxBuffer, "JxlDecoderSetBoxBuffer");
    find(t.JxlDecoderSetDecompressBoxes, "JxlDecoderSetDecompressBoxes");
    find(t.JxlDecoderSetImageOutBuffer, "JxlDecoderSetImageOutBuffer");
    find(t.JxlDecoderSetInput, "JxlDecoderSetInput");
    find(t.JxlDecoderSetUnpremultiplyAlpha, "JxlDecoderSetUnpremultiplyAlpha");
    find(t.JxlDecoderSubscribeEvents, "JxlDecoderSubscribeEvents");
    find(t.JxlSignatureCheck, "JxlSignatureCheck");
    if (!complete) {
      t = TJxlLibrary{};
      t.Error = "a function is missing from " PICTARO_LIBJXL_SONAME;
    }
    return t;
  }();
  return library;
}

}  // namespace pictaro
