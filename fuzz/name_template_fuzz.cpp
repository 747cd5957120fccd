// Renaming templates on arbitrary text: the expanded name never holds "/"
// and is never empty, "." or "..".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/batch/name_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first bytes up to a NUL are the source name, the rest the template.
  auto split = text.find('\0');
  std::string source(text.substr(0, split == std::string_view::npos ? 0 : split));
  std::string_view tmpl = split == std::string_view::npos ? text : text.substr(split + 1);
  pictaro::NameTemplateTokenError(tmpl);
  pictaro::TNameTokenValues v{source, 42, 3, "2026-12-09", [&] { return source; }};
  std::string out = pictaro::ExpandNameTemplate(tmpl, v);
  if (out.empty() || out == "." || out == ".." || out.find('/') != std::string::npos) __builtin_trap();
  return 0;
}
