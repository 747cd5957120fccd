/*
 * Chooses the transfer mode for each file. The extension is uppercased and checked against the
 * built-in text list and against the user's extra-binary list, which is loaded from binext.txt in
 * the data folder.
 */
#include "core/publish/binary_extensions.h"

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/platform/folders.h"
#include "core/util/name_checks.h"

namespace pictaro {
namespace {

// Linear search that ignores ASCII case.
bool InList(const std::string& ext, const std::vector<std::string>& list) {
  for (const auto& e : list)
    if (AsciiIEquals(e, ext)) return true;
  return false;
}

}  // namespace

const std::vector<std::string>& TextExtensions() {
  // A function-local static, built once on first use.
  static const std::vector<std::string> list = {".HTM", ".HTML", ".TXT",  ".CSS", ".JS",
                                                ".XML", ".SVG",  ".JSON", ".CSV"};
  return list;
}

std::vector<std::string> LoadBinaryExtensions(const std::string& path) {
  std::vector<std::string> out;
  std::string text;
  try {
    text = ReadWholeFile(path, 1 << 20);
  } catch (const FileError&) {
    return out;  // no list of the user's
  }
  std::string_view rest(text);
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    // Each line is trimmed. A trailing newline adds no empty entry, because the loop stops once
    // rest is empty, but an empty line between entries is kept.
    out.emplace_back(Trim(rest.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}

std::vector<std::string> LoadBinaryExtensions() { return LoadBinaryExtensions(DataFile("binext.txt")); }

bool IsBinaryFile(std::string_view path, const std::vector<std::string>& extraBinary) {
  // For example, "index.html" gives ".HTML", a text type, while "photo.jpg" gives ".JPG", which is
  // not in the list and so is binary.
  std::string ext = AsciiUpper(ExtractFileExt(path));
  return !InList(ext, TextExtensions()) || InList(ext, extraBinary);
}

}  // namespace pictaro
