#pragma once
// Letter-case and trimming helpers that touch only the ASCII letters, so UTF-8
// text passes through unchanged (file names and templates may be non-ASCII).
#include <string>
#include <string_view>

namespace pictaro {

std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
bool AsciiIEquals(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);  // spaces, tabs, CR and LF
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);

}  // namespace pictaro
