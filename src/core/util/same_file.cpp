/*
 * Decides whether two paths name one file: the file system's identity check when both exist and it
 * works, otherwise equal absolute, normalised path text.
 */
#include "core/util/same_file.h"

#include <filesystem>

namespace pictaro {

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec1, ec2;
  if (fs::exists(a, ec1) && fs::exists(b, ec2)) {
    std::error_code ec;
    bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  std::error_code ec;
  // Lexical only: "/x/./y/../z" and "/x/z" compare equal, and no link is followed.
  fs::path pa = fs::absolute(a, ec).lexically_normal();
  fs::path pb = fs::absolute(b, ec).lexically_normal();
  return pa == pb;
}

}  // namespace pictaro
