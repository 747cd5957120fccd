#pragma once
// Output file names: the template with a numbering, letter or date suffix (or
// the source's own name), the output format's extension and a case rule.
#include <ctime>
#include <string>
#include <string_view>

#include "core/settings/img_settings.h"

namespace pictaro {

// State of the letter-sequence suffix for one run.
struct TLetterState {
  std::string Prefix;     // current prefix, empty at the start of a run
  char NextPrefix = 'a';  // next prefix letter
};

// The suffix of kind `kind` for number n. `today` gives the date for the date
// kinds (the local date when the run reads the clock).
std::string MakeSuffix(int kind, int n, TLetterState& letters, const std::tm& today);
std::string MakeSuffix(int kind, int n, TLetterState& letters);

// Replaces the name's extension by the format's (the source's own for
// "Same as Original" when it is an image extension, else ".jpg") and applies
// the case rule to the whole name.
std::string OutputExtension(std::string_view name, int imgFormat, std::string_view sourceExt, int outCase);

std::string MakeOutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters,
                           const std::tm& today);
std::string MakeOutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters);

// True when a renaming template can only name a file inside the output
// folder: it holds no "/" and no NUL and is neither "." nor "..".
bool IsSafeNameTemplate(std::string_view text);
// "" for a safe template, else the reason naming the OutFileName key.
std::string NameTemplateError(std::string_view text);

// Today's local date.
std::tm LocalToday();

}  // namespace pictaro
