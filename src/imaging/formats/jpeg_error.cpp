#include "imaging/formats/jpeg_error.h"

#include <cstring>

namespace pictaro {
namespace {

TJpegErrorManager& ManagerOf(j_common_ptr cinfo) {
  // Pub is the first member, so the library's pointer is the manager's.
  return *reinterpret_cast<TJpegErrorManager*>(cinfo->err);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  TJpegErrorManager& err = ManagerOf(cinfo);
  (*cinfo->err->format_message)(cinfo, err.Message);
  std::longjmp(err.Jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

}  // namespace

void InstallJpegErrorManager(j_common_ptr cinfo, TJpegErrorManager& err) {
  cinfo->err = jpeg_std_error(&err.Pub);
  err.Pub.error_exit = ErrorExit;
  err.Pub.emit_message = EmitMessage;
  err.Pub.output_message = OutputMessage;
}

void FailJpeg(j_common_ptr cinfo, const char* message) {
  TJpegErrorManager& err = ManagerOf(cinfo);
  std::strncpy(err.Message, message, sizeof(err.Message) - 1);
  std::longjmp(err.Jump, 1);
}

}  // namespace pictaro
