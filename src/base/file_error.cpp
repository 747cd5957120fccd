/*
 * The message reads "path: reason", while both parts stay available separately.
 */
#include "base/file_error.h"

#include <cstring>

namespace pictaro {

FileError::FileError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

FileError FileError::FromErrno(const std::string& path, int err) {
  // The strerror text is copied into a string here.
  return FileError(path, std::strerror(err));
}

}  // namespace pictaro
