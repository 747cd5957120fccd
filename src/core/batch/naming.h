#pragma once
// Output file names: the template with a numbering, letter or date suffix (or
// the source's own name), the output format's extension and a case rule.
#include <ctime>
#include <string>
#include <string_view>

#include "core/settings/img_settings.h"

namespace pictaro {

// TOverwrite::KeepBoth: an existing target is kept and the new file takes
// the next free number ("photo_02.jpg", or "photo (2).jpg" for source names).

// State of the suffixes for one run.
struct TLetterState {
  std::string Prefix;     // current prefix of the letter sequence, empty at the start of a run
  char NextPrefix = 'a';  // next prefix letter
  // Files in the run (0: unknown). Padded number suffixes (kinds 1, 2) are padded to
  // its digits when that is wider than the kind's own width, so names sort:
  // 150 files under "2-Digit Numbers" are _001 .. _150.
  std::size_t BatchSize = 0;
};

// The suffix of kind `kind` for number n. `today` gives the date for the date
// kinds (the local date when the run reads the clock).
std::string MakeSuffix(TSuffixKind kind, int n, TLetterState& letters, const std::tm& today);
std::string MakeSuffix(TSuffixKind kind, int n, TLetterState& letters);

// Replaces the name's extension by the format's (the source's own for
// "Same as Original" when it is an image extension the program writes, or
// any image extension when the file is `copying` unchanged; else ".jpg") and
// applies the case rule to the whole name.
std::string OutputExtension(std::string_view name, TImgFormat format, std::string_view sourceExt, TFileCase fileCase,
                            bool copying = false);

std::string MakeOutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters,
                           const std::tm& today);
std::string MakeOutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters);
// The same for the file at `sourcePath`: a template holding {taken} reads
// the capture date from the file's Exif (else its modification date).
std::string MakeOutputNameForFile(const std::string& sourcePath, const TImgSettings& s, int counter,
                                  TLetterState& letters, const std::tm& today);
// "YYYY-MM-DD" of the file's Exif DateTimeOriginal, else of its modification
// time (local), else of `fallback`.
std::string CaptureDate(const std::string& path, const std::tm& fallback);

// True when a renaming template can only name a file inside the output
// folder: it holds no "/" and no NUL and is neither "." nor "..".
bool IsSafeNameTemplate(std::string_view text);
// "" for a safe template, else the reason naming the OutFileName key.
std::string NameTemplateError(std::string_view text);

// Today's local date.
std::tm LocalToday();

}  // namespace pictaro
