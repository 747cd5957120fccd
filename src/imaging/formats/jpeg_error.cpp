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

// Level -1 is a warning (corrupt data the library reads past); higher
// levels are trace messages, which are dropped.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ++cinfo->err->num_warnings;
  TJpegErrorManager& err = ManagerOf(cinfo);
  constexpr std::size_t kMaxWarnings = 5;
  if (err.Warnings.size() >= kMaxWarnings) return;
  char text[JMSG_LENGTH_MAX] = {};
  (*cinfo->err->format_message)(cinfo, text);
  err.Warnings.emplace_back(text);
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
