#include "core/publish/binary_extensions.h"

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/platform/folders.h"
#include "core/util/name_checks.h"

namespace pictaro {

const std::vector<std::string>& BuiltInBinaryExtensions() {
  static const std::vector<std::string> list = {".GIF", ".JPG", ".JPEG", ".EXE", ".ZIP", ".BMP",
                                                ".MOV", ".MPG", ".MP2",  ".MP3", ".CAB", ".MPEG",
                                                ".AVI", ".PNG", ".TIF",  ".TIFF", ".PCX"};
  return list;
}

std::vector<std::string> LoadBinaryExtensions(const std::string& path) {
  std::vector<std::string> out;
  std::string text;
  try {
    text = ReadWholeFile(path, 1 << 20);
  } catch (const FileError&) {
    return BuiltInBinaryExtensions();  // no list of the user's: the built-in one
  }
  std::string_view rest(text);
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    out.emplace_back(Trim(rest.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  if (out.empty()) return BuiltInBinaryExtensions();
  return out;
}

std::vector<std::string> LoadBinaryExtensions() { return LoadBinaryExtensions(DataFile("binext.txt")); }

bool IsBinaryFile(std::string_view path, const std::vector<std::string>& extensions) {
  std::string ext = AsciiUpper(ExtractFileExt(path));
  for (const auto& e : extensions)
    if (AsciiIEquals(e, ext)) return true;
  return false;
}

}  // namespace pictaro
