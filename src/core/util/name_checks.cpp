/*
 * Splits "/"-separated paths into folder, name and extension, and checks names against forbidden
 * characters and extension lists.
 */
#include "core/util/name_checks.h"

#include "base/ascii.h"

namespace pictaro {

bool HasInvalidNameChars(std::string_view text) {
  // The backslash is refused as well, although paths here split only on "/".
  return text.find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

std::string ExtractFileName(std::string_view path) {
  auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  auto slash = path.find_last_of('/');
  // "a/b.jpg" gives "a/"; a bare name gives an empty text.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
  std::string name = ExtractFileName(path);
  auto dot = name.find_last_of('.');
  // The dot is sought in the name only, so "a.b/c" has none; "x.tar.gz" gives ".gz".
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool MatchesExtensionList(std::string_view path, std::string_view list) {
  // "P.JPG" looks for "*.jpg;". The ";" keeps "*.tif;" from matching inside "*.tiff;".
  std::string needle = AsciiLower("*" + ExtractFileExt(path) + ";");
  return AsciiLower(list).find(needle) != std::string::npos;
}

std::string WithTrailingSlash(std::string_view folder) {
  if (folder.empty() || folder.back() == '/') return std::string(folder);
  return std::string(folder) + "/";
}

}  // namespace pictaro
