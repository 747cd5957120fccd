#pragma once
// libjpeg's error handling for our coders: errors jump back to the coder
// with the library's message; warnings are kept (the first few) for the
// caller to pass on, and nothing is printed.
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t
#include <string>
#include <vector>

#include <jpeglib.h>

namespace pictaro {

struct TJpegErrorManager {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = {};
  std::vector<std::string> Warnings;  // the library's warnings, the first few
};

// Points `cinfo->err` at `err` with the jumping handlers. The coder must
// call setjmp(err.Jump) before the first library call that can fail.
void InstallJpegErrorManager(j_common_ptr cinfo, TJpegErrorManager& err);

// Ends the coding with `message` (jumps to err.Jump).
[[noreturn]] void FailJpeg(j_common_ptr cinfo, const char* message);

}  // namespace pictaro
