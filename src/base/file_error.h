#pragma once
// The one exception type for file-system failures: it names the path and the
// system's reason, so every message shown to a user says which file and why.
#include <stdexcept>
#include <string>

namespace pictaro {

class FileError : public std::runtime_error {
 public:
  FileError(std::string path, std::string reason);
  // Builds the reason from errno's text.
  static FileError FromErrno(const std::string& path, int err);

  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

}  // namespace pictaro
