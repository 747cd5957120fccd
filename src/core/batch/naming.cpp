/*
 * Builds the names of a run's output files. MakeOutputName and MakeOutputNameForFile take either
 * the source's own name or the renaming template, expand its tokens or add a numbering, letter or
 * date suffix from MakeSuffix, and then pass the result to OutputExtension, which puts in the
 * output format's extension and applies the case rule. A TLetterState passed by reference carries
 * the letter prefix and the run's file count across calls, so one state must serve a whole run and
 * letter suffixes must be asked for in counting order. Dates come from a std::tm given by the
 * caller or read from the local clock.
 */
#include "core/batch/naming.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

#include "base/ascii.h"
#include "core/batch/batch_run.h"
#include "core/batch/name_template.h"
#include "core/util/name_checks.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

// Keeps the last two digits, zero-padded: a year of 2024 gives "24" and day 5 gives "05".
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// The letter for n, advancing the prefix each time the alphabet wraps:
// _a .. _z, _aa .. _az, _ba .. _bz, ..., _za .. _zz, then _zaa .., so every
// suffix of a run stays distinct.
std::string LetterSuffix(int n, TLetterState& letters) {
  if (n < 1) return {};
  // index picks the final letter: n = 1 gives 'a', n = 26 gives 'z', and n = 27 gives 'a' again.
  int index = (n - 1) % 26;
  // Only the first number of each new round (27, 53, 79, ...) advances the prefix, and it advances
  // on every such call, so a run must ask for those numbers once each and in order.
  if (n > 26 && index == 0) {
    // The alphabet wrapped: the prefix becomes the next letter in sequence.
    if (letters.Prefix.empty()) {
      // First wrap: at n = 27 the prefix becomes "a", so 27 gives "_aa" and 52 gives "_az".
      letters.Prefix = std::string(1, letters.NextPrefix);
    } else {
      // Counts the prefix in base 26 ("a".."z", "za".."zz", ...).
      std::string& p = letters.Prefix;
      int i = static_cast<int>(p.size()) - 1;
      // Trailing 'z's roll over to 'a' and carry left, so "az" becomes "ba"; when every letter has
      // carried, a new 'a' is put in front.
      while (i >= 0 && p[static_cast<std::size_t>(i)] == 'z') {
        p[static_cast<std::size_t>(i)] = 'a';
        --i;
      }
      if (i < 0) p.insert(p.begin(), 'a');
      else ++p[static_cast<std::size_t>(i)];
    }
    letters.NextPrefix = letters.NextPrefix == 'z' ? 'a' : static_cast<char>(letters.NextPrefix + 1);
  }
  return "_" + letters.Prefix + static_cast<char>('a' + index);
}

}  // namespace

std::tm LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

std::string MakeSuffix(TSuffixKind kind, int n, TLetterState& letters, const std::tm& today) {
  const std::string num = std::to_string(n);
  const std::string dd = TwoDigits(today.tm_mday);
  const std::string mm = TwoDigits(today.tm_mon + 1);
  // The month comes from the 0-based tm_mon, and the year from tm_year, which counts years since
  // 1900.
  const std::string yy = TwoDigits(today.tm_year + 1900);
  using K = TSuffixKind;
  switch (kind) {
    case K::Digits1: return "_" + num;  // plain numbers, never padded
    case K::Digits2:
    case K::Digits3: {
      // The kind's width (2, 3), wider when the run's count needs it.
      std::size_t width = kind == K::Digits2 ? 2 : 3;
      // BatchSize 150 has three digits, so Digits2 pads to 3 and n = 7 gives "_007"; BatchSize 0
      // prints as "0", one digit, so the kind's own width stands.
      width = std::max(width, std::to_string(letters.BatchSize).size());
      // No zeros are added when the number already fills the width: n = 1234 at width 3 stays
      // "_1234".
      return "_" + std::string(num.size() < width ? width - num.size() : 0, '0') + num;
    }
    case K::Letters: return LetterSuffix(n, letters);
    // The number comes first, then the date: n = 3 on 5 March 2024 gives "_3_050324".
    case K::DateDdMmYy: return "_" + num + "_" + dd + mm + yy;
    case K::DateMmDdYy: return "_" + num + "_" + mm + dd + yy;
    case K::DateDdMm: return "_" + num + "_" + dd + mm;
    case K::DateMmDd: return "_" + num + "_" + mm + dd;
  }
  return {};  // a number outside the list (from a damaged file): no suffix
}

bool IsSafeNameTemplate(std::string_view text) {
  // The two-character view makes NUL one of the searched characters; a plain "/\0" literal would
  // end at the NUL.
  return text.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos && text != "." && text != "..";
}

std::string NameTemplateError(std::string_view text) {
  if (IsSafeNameTemplate(text)) return {};
  std::string shown;
  // A NUL is shown as the two characters \0 so that the message stays printable.
  for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return "OutFileName: the renaming template \"" + shown +
         "\" is no name inside the output folder (it may not hold \"/\" or NUL, or be \".\" or \"..\")";
}

std::string MakeSuffix(TSuffixKind kind, int n, TLetterState& letters) {
  return MakeSuffix(kind, n, letters, LocalToday());
}

std::string OutputExtension(std::string_view name, TImgFormat format, std::string_view sourceExt, TFileCase fileCase,
                            bool copying) {
  // Indexed by the format's enum value.
  static constexpr const char* kExt[] = {".bmp", ".jpg", ".gif", ".pcx", ".png", ".tif", nullptr, ".webp", ".avif"};
  std::string ext;
  if (IsListed(format) && format != TImgFormat::Same) {
    ext = kExt[static_cast<std::size_t>(format)];
  } else {
    // A copied file keeps its extension; a converted one keeps it only when
    // the program writes that format (JPEG XL becomes JPEG).
    const auto list = copying ? kImageExtensionList : kWritableExtensionList;
    // The "x" prefix turns the bare extension into a file name for the list check; an empty or
    // unlisted extension falls back to ".jpg".
    ext = MatchesExtensionList(std::string("x") + std::string(sourceExt), list) && !sourceExt.empty()
              ? std::string(sourceExt)
              : ".jpg";
  }
  std::string base(name);
  auto dot = base.find_last_of('.');
  // Only the part after the last dot is replaced: "holiday.v2.png" keeps "holiday.v2", and a name
  // with no dot keeps all of it.
  if (dot != std::string::npos) base.erase(dot);
  std::string out = base + ext;
  // The case rule also covers the extension, so Upper turns ".jpg" into ".JPG".
  if (fileCase == TFileCase::Lower) return AsciiLower(out);
  if (fileCase == TFileCase::Upper) return AsciiUpper(out);
  return out;
}

namespace {

std::string IsoDate(const std::tm& t) {
  char text[16];
  // The modulo keeps each field within its width so the text fits the 16-byte buffer: year 2024,
  // month index 2 and day 5 give "2024-03-05".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100, t.tm_mday % 100);
  return text;
}

std::string OutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters,
                       const std::tm& today, std::function<std::string()> taken) {
  std::string base;
  if (!s.OutRename) {
    base = std::string(sourceName);
  } else if (HasNameTokens(s.OutFileName)) {
    // The tokens get the source name, the counter, the digit count of the run's size as the number
    // width, today's ISO date and the capture-date reader.
    TNameTokenValues values{std::string(sourceName), counter,
                            static_cast<int>(std::to_string(letters.BatchSize).size()), IsoDate(today),
                            std::move(taken)};
    base = ExpandNameTemplate(s.OutFileName, values);
    // A template without a number token still gets the suffix, so the names within one run stay
    // apart.
    if (!HasNumberToken(s.OutFileName)) base += MakeSuffix(s.OutSuffix, counter, letters, today);
    // The placeholder extension gives OutputExtension a last dot to strip, so dots inside the
    // template text survive.
    base += ".xxx";
  } else {
    base = s.OutFileName + MakeSuffix(s.OutSuffix, counter, letters, today) + ".xxx";
  }
  // A preset that needs no conversion copies the file, which lets the output keep any image
  // extension.
  return OutputExtension(base, s.ImgFormat, ExtractFileExt(sourceName), s.OutCase, !NeedsConversion(s));
}

}  // namespace

std::string MakeOutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters,
                           const std::tm& today) {
  return OutputName(sourceName, s, counter, letters, today, nullptr);
}

std::string CaptureDate(const std::string& path, const std::tm& fallback) {
  // Tries the Exif date first, then the file's modification time in local time, then the fallback
  // when stat or the conversion fails.
  if (auto exif = ExifCaptureDate(path)) return *exif;
  struct stat st {};
  std::tm local{};
  if (::stat(path.c_str(), &st) == 0 && localtime_r(&st.st_mtime, &local)) return IsoDate(local);
  return IsoDate(fallback);
}

std::string MakeOutputNameForFile(const std::string& sourcePath, const TImgSettings& s, int counter,
                                  TLetterState& letters, const std::tm& today) {
  // The lambda reads the file only if the template expansion calls it; it holds references to
  // sourcePath and today, which outlive the OutputName call.
  return OutputName(ExtractFileName(sourcePath), s, counter, letters, today,
                    [&] { return CaptureDate(sourcePath, today); });
}

std::string MakeOutputName(std::string_view sourceName, const TImgSettings& s, int counter, TLetterState& letters) {
  return MakeOutputName(sourceName, s, counter, letters, LocalToday());
}

}  // namespace pictaro
