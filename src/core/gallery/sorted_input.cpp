/*
 * Sorts gallery paths without regard to case. Each path is paired with its ASCII-lowercased copy,
 * the pairs are stable-sorted by the user's locale collation of that key, and the original paths
 * are taken back out in the resulting order. TCollation holds the locale handle for the length of
 * one sort.
 */
#include "core/gallery/sorted_input.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <locale.h>

#include "base/ascii.h"

namespace pictaro {
namespace {

// The user's collation, or null for byte order.
class TCollation {
 public:
  // newlocale with "" takes the collation from the environment; if that fails it gives null, and
  // Compare then uses plain byte order.
  TCollation() : locale_(::newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(nullptr))) {}
  ~TCollation() {
    if (locale_) ::freelocale(locale_);
  }
  // Copying is deleted so the locale handle is freed exactly once.
  TCollation(const TCollation&) = delete;
  TCollation& operator=(const TCollation&) = delete;

  int Compare(const std::string& a, const std::string& b) const {
    return locale_ ? ::strcoll_l(a.c_str(), b.c_str(), locale_) : std::strcmp(a.c_str(), b.c_str());
  }

 private:
  locale_t locale_;
};

}  // namespace

std::vector<std::string> SortedGalleryInput(std::vector<std::string> files) {
  const TCollation collation;
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(files.size());
  for (auto& f : files) keyed.emplace_back(AsciiLower(f), std::move(f));
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    // The collation may rank different keys as equal, so byte order of the lowercase key and then
    // of the original path break ties. For example, "A.jpg" sorts before "a.jpg" because 'A' is
    // below 'a'.
    int c = collation.Compare(a.first, b.first);
    if (c == 0) c = a.first.compare(b.first);
    if (c == 0) c = a.second.compare(b.second);
    return c < 0;
  });
  files.clear();
  for (auto& k : keyed) files.push_back(std::move(k.second));
  return files;
}

}  // namespace pictaro
