#pragma once
// Remote folder paths of an FTP server: "/"-separated, absolute ones start
// with "/".
#include <optional>
#include <string>
#include <string_view>

namespace pictaro {

// The folder "Up One Folder" opens from `path`: /public/images gives
// /public, /public/ gives /public, /images gives /; nothing for the root.
// Backslash-separated paths (some Windows servers) keep their separator.
std::optional<std::string> UpOneFolderPath(std::string_view path);

// `path` made absolute against `base` (an absolute folder), with "." and
// ".." steps resolved and repeated or trailing "/" removed.
std::string ResolveRemotePath(std::string_view base, std::string_view path);
// folder + "/" + name without doubling the "/".
std::string JoinRemotePath(std::string_view folder, std::string_view name);
// True when the text can be sent in an FTP command: no CR, LF or NUL.
bool IsSafeFtpArgument(std::string_view text);

}  // namespace pictaro
