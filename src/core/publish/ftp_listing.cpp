/*
 * Turns the text of an FTP folder listing into TRemoteItem entries. Lines splits the reply into
 * non-empty lines without their CR. ParseMlsdListing reads each line's semicolon-separated facts,
 * while ParseListListing tries the Unix layout and then the DOS layout on each line, using
 * NextWord and ToSize as the shared word splitter and digit reader. ParseFtpTimeValue turns an
 * MLSD "modify" value into seconds since 1970, and lines that fit no layout are skipped.
 */
#include "core/publish/ftp_listing.h"

#include "base/ascii.h"

namespace pictaro {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Only plain decimal digits count, at most 18 of them, so the value always fits in int64. Empty
// text or any other character gives -1.
std::int64_t ToSize(std::string_view s) {
  if (s.empty() || s.size() > 18) return -1;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The blank that separates the words stays at the front of `rest`, so a caller can take
  // everything after exactly one blank as it is.
  auto sp = rest.find(' ');
  std::string_view word = rest.substr(0, sp);
  rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp);
  return word;
}

bool ParseUnixLine(std::string_view line, TRemoteItem* item) {
  std::string_view rest = line;
  std::string_view mode = NextWord(rest);
  // The mode field must have at least 10 characters and start with one of the file-type letters
  // listed.
  if (mode.size() < 10 || std::string_view("-dlbcps").find(mode[0]) == std::string_view::npos) return false;
  std::string_view words[7];
  for (auto& w : words) w = NextWord(rest);  // links owner group size month day time/year
  // Fewer than seven words after the mode, or nothing after the blank that follows them, means the
  // line has no name.
  if (words[6].empty() || rest.size() < 2) return false;
  // Dropping only one blank keeps any further leading blanks as part of the name.
  std::string_view name = rest.substr(1);
  if (mode[0] == 'l') {
    auto arrow = name.find(" -> ");
    // For a link, "name -> target" keeps only the part before the arrow.
    if (arrow != std::string_view::npos) name = name.substr(0, arrow);
  }
  item->Name = std::string(name);
  item->IsFolder = mode[0] == 'd';
  item->Size = ToSize(words[3]);
  item->Modified = std::string(words[4]) + " " + std::string(words[5]) + " " + std::string(words[6]);
  return true;
}

bool ParseDosLine(std::string_view line, TRemoteItem* item) {
  std::string_view rest = line;
  std::string_view date = NextWord(rest), time = NextWord(rest), sizeOrDir = NextWord(rest);
  // The date word must have at least 8 characters with '-' as its third, and a name must follow
  // the size word or "<DIR>".
  if (date.size() < 8 || date[2] != '-' || time.empty() || sizeOrDir.empty() || rest.size() < 2) return false;
  item->Name = std::string(Trim(rest.substr(1)));
  item->IsFolder = sizeOrDir == "<DIR>";
  item->Size = item->IsFolder ? -1 : ToSize(sizeOrDir);
  item->Modified = std::string(date) + " " + std::string(time);
  return !item->Name.empty();
}

}  // namespace

std::int64_t ParseFtpTimeValue(std::string_view text) {
  auto dot = text.find('.');
  if (dot != std::string_view::npos) {
    std::string_view fraction = text.substr(dot + 1);
    // The fraction must be 1 to 9 digits; it is then dropped and plays no part in the result.
    if (fraction.empty() || fraction.size() > 9 || ToSize(fraction) < 0) return -1;
    text = text.substr(0, dot);
  }
  if (text.size() != 14 || ToSize(text) < 0) return -1;
  auto number = [&](std::size_t at, std::size_t n) { return static_cast<int>(ToSize(text.substr(at, n))); };
  int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  int hour = number(8, 2), minute = number(10, 2), second = number(12, 2);
  // A second of 60 is let through, as for a leap second.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return -1;
  // Days since 1970 of a proleptic Gregorian date (no time zone, no libc).
  int y = year - (month <= 2 ? 1 : 0);
  // January and February count as months 10 and 11 of the year before. Example: 19700101000000
  // gives y=1969, era=4, yoe=369, mp=10, doy=306 and doe=135080, so 4*146097+135080-719468 = 0
  // days.
  int era = y / 400;
  int yoe = y - era * 400;
  int mp = (month + 9) % 12;
  int doy = (153 * mp + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::vector<TRemoteItem> ParseMlsdListing(std::string_view text) {
  std::vector<TRemoteItem> out;
  for (std::string_view line : Lines(text)) {
    auto sp = line.find(' ');
    // The name is everything after the first blank, so a line needs a blank with at least one
    // character after it.
    if (sp == std::string_view::npos || sp + 1 >= line.size()) continue;
    TRemoteItem item;
    item.Name = std::string(line.substr(sp + 1));
    std::string_view facts = line.substr(0, sp);
    std::string type;
    while (!facts.empty()) {
      auto semi = facts.find(';');
      std::string_view fact = facts.substr(0, semi);
      facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
      auto eq = fact.find('=');
      // A fact without '=' is skipped; `facts` has already moved past it, so the loop still ends.
      if (eq == std::string_view::npos) continue;
      std::string key = AsciiLower(fact.substr(0, eq));
      std::string_view value = fact.substr(eq + 1);
      if (key == "type") type = AsciiLower(value);
      else if (key == "size") item.Size = ToSize(value);
      else if (key == "modify") {
        item.Modified = std::string(value);
        item.ModifiedTime = ParseFtpTimeValue(value);
      }
    }
    if (type == "cdir" || type == "pdir" || item.Name == "." || item.Name == "..") continue;
    // An entry with no type fact counts as a file.
    item.IsFolder = type == "dir";
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<TRemoteItem> ParseListListing(std::string_view text) {
  std::vector<TRemoteItem> out;
  for (std::string_view line : Lines(text)) {
    TRemoteItem item;
    // Each line gets a fresh item. ParseDosLine may fill Name before its last check fails, but a
    // failed item is never pushed.
    if ((ParseUnixLine(line, &item) || ParseDosLine(line, &item)) && item.Name != "." && item.Name != "..")
      out.push_back(std::move(item));
  }
  return out;
}

}  // namespace pictaro
