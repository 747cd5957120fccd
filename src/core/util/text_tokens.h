#pragma once
#include <string>
#include <string_view>

namespace pictaro {

// The text before the first occurrence of `token`; all of it when absent.
std::string TextBefore(std::string_view text, std::string_view token);
// The text after the first occurrence of the one-character `token`
// (unchanged when absent); with `last`, repeated until none is left.
std::string TextAfter(std::string_view text, char token, bool last = false);

}  // namespace pictaro
