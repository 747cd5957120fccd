#pragma once
// Which files go up in binary mode: every file except those of a few text
// types, which go in ASCII mode (the server stores its own line ends). A file
// of any other type sent as text would lose or gain bytes wherever its data
// happens to hold a line end, so unknown types are binary.
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

// The text types: ".HTM", ".HTML", ".TXT", ".CSS", ".JS", ".XML", ".SVG",
// ".JSON", ".CSV".
const std::vector<std::string>& TextExtensions();
// The extensions the user wants binary besides (even text types): the lines
// of the text file `path`, trimmed of blanks and CR (an empty line is the
// entry for files without an extension); nothing when the file is missing.
std::vector<std::string> LoadBinaryExtensions(const std::string& path);
// LoadBinaryExtensions of "binext.txt" in the program's data folder.
std::vector<std::string> LoadBinaryExtensions();
// True unless the extension of the path's file name (from its last full
// stop, empty without one) is a text type that is not in `extraBinary`;
// ASCII case ignored.
bool IsBinaryFile(std::string_view path, const std::vector<std::string>& extraBinary);

}  // namespace pictaro
