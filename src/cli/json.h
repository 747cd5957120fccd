#pragma once
#include <string>
#include <string_view>

namespace pictaro::cli {

// A JSON string literal (with quotes) for UTF-8 text.
std::string JsonString(std::string_view text);

}  // namespace pictaro::cli
