#pragma once
// Renaming templates with tokens: {name} (the source's name without its
// extension), {n} or {n:3} (the file's number in the run, at least 3 digits),
// {date} (today, YYYY-MM-DD), {taken} (the capture date, YYYY-MM-DD), {ext}
// (the source's extension without the dot). A template without "{" is a
// plain name, to which the suffix of OutSuffix is added as always.
#include <functional>
#include <string>
#include <string_view>

namespace pictaro {

// Whether the template holds a token (any "{").
bool HasNameTokens(std::string_view text);
// Whether the template numbers the files itself ({n} or {n:K}), so no
// suffix is added.
bool HasNumberToken(std::string_view text);
// "" when every token of the template is known, else the reason.
std::string NameTemplateTokenError(std::string_view text);

struct TNameTokenValues {
  std::string SourceName;  // "IMG_0001.JPG"
  int Number = 1;
  int NumberWidth = 1;  // the width {n} pads to (the batch's own)
  std::string Today;    // YYYY-MM-DD
  std::function<std::string()> Taken;  // asked only when the template holds {taken}
};

// The template with its tokens replaced. Values never bring "/" (it becomes
// "_"), and a name that would come out empty, "." or ".." gets a "_"
// prepended, so the result always names a file inside the output folder.
// Unknown tokens are left as written (NameTemplateTokenError tells them).
std::string ExpandNameTemplate(std::string_view text, const TNameTokenValues& values);

}  // namespace pictaro
