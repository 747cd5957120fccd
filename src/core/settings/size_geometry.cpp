/*
 * Parses an ImageMagick-style size text into a preset's resize fields. Suffix flags are stripped
 * first, then either a percentage or a WxH pair is read. All changes go to a copy, which is
 * assigned back only on success.
 */
#include "core/settings/size_geometry.h"

#include <optional>

#include "base/ascii.h"

namespace pictaro {
namespace {

// A decimal number of at most 8 digits, or nothing (also for an empty text).
std::optional<int> Number(std::string_view t) {
  // At most 8 digits keeps n below 100000000, well within int.
  if (t.empty() || t.size() > 8) return std::nullopt;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string ApplySizeGeometry(TImgSettings& s, std::string_view geometry) {
  const std::string_view text = Trim(geometry);
  const std::string bad = "bad size \"" + std::string(geometry) +
                          "\" (expected WxH, Wx, xH or N%, optionally followed by > to only shrink, or original)";
  if (AsciiIEquals(text, "original") || AsciiIEquals(text, "none")) {
    s.ImgResize = TImgResize::None;
    return {};
  }
  std::string_view g = text;
  bool onlyShrink = false, stretch = false;
  // Each flag may appear once, in either order: "9x9>!" sets both, "9x9>>" is bad. Stretch with
  // shrink is rejected further on.
  while (!g.empty() && (g.back() == '>' || g.back() == '!')) {
    bool& flag = g.back() == '>' ? onlyShrink : stretch;
    if (flag) return bad;
    flag = true;
    g.remove_suffix(1);
  }
  // Errors return before s is assigned, so a bad geometry leaves it untouched.
  TImgSettings out = s;
  out.ImgResize = TImgResize::Custom;
  out.ImgOnlySmaller = onlyShrink;
  out.ImgAspect = true;
  if (!g.empty() && g.back() == '%') {
    // "50%" gives Percent 50; "%" has no digits and "50%!" stretches, so both are bad.
    auto percent = Number(g.substr(0, g.size() - 1));
    if (!percent || stretch) return bad;
    if (*percent < 1 || *percent > 1000) return "size " + std::string(text) + ": the percentage must be 1..1000";
    out.ImgResizeBy = TImgResizeBy::Percent;
    out.ImgPercent = *percent;
    s = out;
    return {};
  }
  // Only the first x splits. "1200x" gives a width only and "x800" a height only, while "x" gives
  // neither and is bad.
  auto x = g.find_first_of("xX");
  if (x == std::string_view::npos) return bad;
  std::string_view wText = g.substr(0, x), hText = g.substr(x + 1);
  auto w = Number(wText), h = Number(hText);
  if ((!wText.empty() && !w) || (!hText.empty() && !h) || (!w && !h)) return bad;
  if ((w && (*w < 1 || *w > 20000)) || (h && (*h < 1 || *h > 20000)))
    return "size " + std::string(text) + ": each edge must be 1..20000";
  // Stretching that only shrinks: ImageMagick then shrinks each edge on its
  // own, which no preset key can say.
  if (stretch && (!(w && h) || onlyShrink)) return bad;
  if (w) out.ImgWidth = *w;
  if (h) out.ImgHeight = *h;
  // Example: "1200x" gives Width, "x800" gives Height, and "1200x800" gives Box.
  out.ImgResizeBy = w && h ? TImgResizeBy::Box : w ? TImgResizeBy::Width : TImgResizeBy::Height;
  // Stretch only gets here with both edges given and no ">".
  out.ImgAspect = !stretch;
  s = out;
  return {};
}

}  // namespace pictaro
