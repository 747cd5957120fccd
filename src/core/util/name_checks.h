#pragma once
#include <string>
#include <string_view>

namespace pictaro {

// True when the text holds \ / : * ? " < > or |.
bool HasInvalidNameChars(std::string_view text);
// True when "*" + the path's extension + ";" occurs in the list, ignoring
// ASCII case; a path without extension tests "*;".
bool MatchesExtensionList(std::string_view path, std::string_view list);
// The extension of the file name part of a path, with its dot; empty without one.
std::string ExtractFileExt(std::string_view path);
// The file name part of a path (after the last "/").
std::string ExtractFileName(std::string_view path);
// The folder part of a path including its trailing "/"; empty without one.
std::string ExtractFilePath(std::string_view path);
// A folder text with exactly one trailing "/" (unchanged when it has one, or is empty).
std::string WithTrailingSlash(std::string_view folder);

// The image extensions the program reads, in list form.
inline constexpr std::string_view kImageExtensionList =
    "*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.webp;*.heic;*.heif;*.hif;*.avif;*.jxl;";
// Those it also writes, so "Same as Original" can keep them when converting.
inline constexpr std::string_view kWritableExtensionList =
    "*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.webp;*.heic;*.heif;*.hif;*.avif;";

}  // namespace pictaro
