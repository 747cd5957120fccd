/*
 * String helpers for FTP remote paths: stepping up one folder, resolving a path against a base,
 * joining folder and name, and screening command arguments.
 */
#include "core/publish/remote_path.h"

#include <algorithm>
#include <vector>

namespace pictaro {

std::optional<std::string> UpOneFolderPath(std::string_view path) {
  std::string p(path);
  bool slashes = p.find('/') != std::string::npos;
  if (slashes) std::replace(p.begin(), p.end(), '/', '\\');
  if (p == "\\") return std::nullopt;
  auto last = p.find_last_of('\\');
  // Everything through the last separator is kept, then one trailing separator is dropped unless
  // only the root is left: "/images" gives "/", "images" without a separator gives "".
  p = last == std::string::npos ? std::string() : p.substr(0, last + 1);
  if (p.size() > 1) p.pop_back();
  if (slashes) std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string ResolveRemotePath(std::string_view base, std::string_view path) {
  std::string full = !path.empty() && path.front() == '/' ? std::string(path) : std::string(base) + "/" + std::string(path);
  std::vector<std::string> parts;
  std::size_t i = 0;
  // The <= lets the text after the last slash be read as a final part; ".." at the root is
  // ignored, so base "/a" with "../../b/./c//" gives "/b/c".
  while (i <= full.size()) {
    auto slash = full.find('/', i);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string JoinRemotePath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  return out + std::string(name);
}

bool IsSafeFtpArgument(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

}  // namespace pictaro
