/*
 * Expands renaming templates and checks their tokens. TokenAt recognises a token starting at a
 * "{", and the other functions scan for "{" and ask it. Literal text is copied with "/" turned
 * into "_", and token values pass through Safe. So the result never holds "/" or a NUL.
 */
#include "core/batch/name_template.h"

#include <algorithm>
#include <optional>

namespace pictaro {
namespace {

struct TToken {
  std::string_view Name;  // "n", "name", ...
  int Width = 0;          // {n:K}
};

// The token starting at text[i] == '{' and its length, or nothing.
std::optional<std::pair<TToken, std::size_t>> TokenAt(std::string_view text, std::size_t i) {
  auto close = text.find('}', i);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = text.substr(i + 1, close - i - 1);
  TToken t{inner, 0};
  // Only one digit from 1 to 9 is accepted, so "{n:0}" and "{n:12}" are unknown.
  if (inner.size() == 3 && inner.substr(0, 2) == "n:" && inner[2] >= '1' && inner[2] <= '9') {
    t.Name = "n";
    t.Width = inner[2] - '0';
  }
  // Matching is exact and case-sensitive, so "{Name}" is unknown.
  for (std::string_view known : {"name", "n", "date", "taken", "ext"})
    if (t.Name == known) return std::make_pair(t, close - i + 1);
  return std::nullopt;
}

std::string Safe(std::string value) {
  std::replace(value.begin(), value.end(), '/', '_');
  value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
  return value;
}

}  // namespace

bool HasNameTokens(std::string_view text) { return text.find('{') != std::string_view::npos; }

bool HasNumberToken(std::string_view text) {
  for (std::size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1))
    if (auto t = TokenAt(text, i); t && t->first.Name == "n") return true;
  return false;
}

std::string NameTemplateTokenError(std::string_view text) {
  for (std::size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1))
    if (!TokenAt(text, i)) {
      auto close = text.find('}', i);
      // Without a closing brace, up to 12 characters from the "{" are shown.
      std::string shown(text.substr(i, close == std::string_view::npos ? 12 : close - i + 1));
      return "unknown token " + shown + " in the name template (known: {name}, {n}, {n:3}, {date}, {taken}, {ext})";
    }
  return {};
}

std::string ExpandNameTemplate(std::string_view text, const TNameTokenValues& v) {
  std::string out;
  std::string base = v.SourceName, ext;
  // The requirement dot > 0 keeps ".profile" whole as the base with no extension. "IMG_0001.JPG"
  // gives the base "IMG_0001" and the extension "JPG".
  if (auto dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) {
    ext = base.substr(dot + 1);
    base.erase(dot);
  }
  std::optional<std::string> taken;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // For an unknown token, only its "{" is copied here, and scanning goes on at the next
    // character.
    auto t = text[i] == '{' ? TokenAt(text, i) : std::nullopt;
    if (!t) {
      out += text[i] == '/' ? '_' : text[i];
      continue;
    }
    const std::string_view name = t->first.Name;
    if (name == "name") out += Safe(base);
    if (name == "ext") out += Safe(ext);
    if (name == "date") out += Safe(v.Today);
    if (name == "taken") {
      // Taken is called at most once per expansion. An empty function falls back to Today.
      if (!taken) taken = v.Taken ? Safe(v.Taken()) : Safe(v.Today);
      out += *taken;
    }
    if (name == "n") {
      std::string num = std::to_string(v.Number);
      // With Number 7, "{n:3}" and NumberWidth 1 give "007". Number 1234 stays "1234", since
      // padding never truncates.
      std::size_t width = static_cast<std::size_t>(std::max(t->first.Width, v.NumberWidth));
      out += std::string(num.size() < width ? width - num.size() : 0, '0') + num;
    }
    // This skips the rest of the token, because the loop adds 1.
    i += t->second - 1;
  }
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  // "" becomes "_", "." becomes "_." and ".." becomes "_..".
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

}  // namespace pictaro
