#pragma once
// Which files go up in binary mode: those whose extension is in the list.
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

// The built-in list: ".GIF", ".JPG", ".JPEG", ".EXE", ".ZIP", ".BMP", ".MOV",
// ".MPG", ".MP2", ".MP3", ".CAB", ".MPEG", ".AVI", and the image formats the
// program writes that are not text either: ".PNG", ".TIF", ".TIFF", ".PCX".
const std::vector<std::string>& BuiltInBinaryExtensions();
// The entries of the text file `path`, one per line, trimmed of blanks and
// CR (an empty line is the entry for files without an extension); when the
// file is missing or holds no line, the built-in list.
std::vector<std::string> LoadBinaryExtensions(const std::string& path);
// LoadBinaryExtensions of "binext.txt" in the program's data folder.
std::vector<std::string> LoadBinaryExtensions();
// True when the extension of the path's file name (from its last full stop,
// empty without one) equals a list entry, ASCII case ignored.
bool IsBinaryFile(std::string_view path, const std::vector<std::string>& extensions);

}  // namespace pictaro
