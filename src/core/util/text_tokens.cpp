/*
 * Cuts text at a token and keeps the part before or after it. When the token is missing, the whole
 * text is returned.
 */
#include "core/util/text_tokens.h"

namespace pictaro {

std::string TextBefore(std::string_view text, std::string_view token) {
  auto at = text.find(token);
  return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string TextAfter(std::string_view text, char token, bool last) {
  // With `last`, "a.b.c" and '.' give "c".
  auto at = last ? text.find_last_of(token) : text.find(token);
  return std::string(at == std::string_view::npos ? text : text.substr(at + 1));
}

}  // namespace pictaro
