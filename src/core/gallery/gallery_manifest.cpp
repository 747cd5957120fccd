/*
 * Writes and reads the gallery manifest as lines of tab-separated fields: the header, one settings
 * line, a line per picture, then file and album lines and a closing "end". Every text field is
 * escaped so tabs, newlines and backslashes cannot break lines or fields. Parsing undoes that and
 * rejects the whole manifest on any line, field count, number, escape or name that does not fit.
 * ManifestFileNames then lists the files a later generation may delete.
 */
#include "core/gallery/gallery_manifest.h"

#include <charconv>
#include <set>

namespace pictaro {
namespace {

// First line; a later format gets a new number, read by nothing older.
constexpr std::string_view kHeader = "pictaro-gallery\t1";
constexpr std::string_view kEnd = "end";
// The "picture" tag plus 21 values: source, size, time, width, height, eight names, the joined
// picture names and sizes, and six caption fields.
constexpr std::size_t kPictureFields = 22;

// Each of the four special characters becomes a backslash pair, so a tab inside a name is written
// as the two characters backslash and t.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// A trailing lone backslash or any unknown pair makes the field invalid, which fails its line and
// so the whole manifest.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// Always returns at least one part: empty text gives one empty part, and "a//b" gives "a", "" and
// "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The whole text must be consumed: "12x", an empty text or a value that overflows T all fail.
template <typename T>
bool Number(std::string_view text, T& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Joined with "/", the separator ParsePicture splits on; an empty list gives "", which parsing
// then rejects.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "/" : "") + names[i];
  return out;
}

std::string JoinSizes(const std::vector<std::pair<int, int>>& sizes) {
  std::string out;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    out += (i ? "/" : "") + std::to_string(sizes[i].first) + "x" + std::to_string(sizes[i].second);
  return out;
}

std::optional<TManifestPicture> ParsePicture(const std::vector<std::string_view>& f) {
  if (f.size() != kPictureFields) return std::nullopt;
  std::vector<std::string> t;
  // f[0] is the "picture" tag, so t[k] holds field k + 1.
  for (std::size_t i = 1; i < f.size(); ++i) {
    auto text = Unescape(f[i]);
    if (!text) return std::nullopt;
    t.push_back(std::move(*text));
  }
  TManifestPicture p;
  p.Source = t[0];
  if (p.Source.empty() || !Number(t[1], p.SourceSize) || !Number(t[2], p.SourceTime) || !Number(t[3], p.Width) ||
      !Number(t[4], p.Height))
    return std::nullopt;
  TGalleryNames& n = p.Names;
  n.Thumbnail = t[5];
  n.Smaller = t[6];
  n.PlainCopy = t[7];
  n.Target = t[8];
  n.LinkPage = t[9];
  n.Thumbnail2x = t[10];
  n.Smaller2x = t[11];
  n.Full = t[12];
  // Only LinkPage and the picture names are checked, as they are what ManifestFileNames hands over
  // for removal.
  if (!IsRemovableGalleryName(n.LinkPage)) return std::nullopt;
  // An empty field means no names; splitting it would give one empty name, which is not removable.
  if (!t[13].empty())
    for (auto name : Split(t[13], '/')) {
      if (!IsRemovableGalleryName(std::string(name))) return std::nullopt;
      p.Pictures.emplace_back(name);
    }
  if (!t[14].empty())
    for (auto size : Split(t[14], '/')) {
      // Split at the first "x": "640x480" gives 640 and 480, while "640x" fails on its empty
      // height.
      const std::size_t x = size.find('x');
      std::pair<int, int> wh;
      if (x == std::string_view::npos || !Number(size.substr(0, x), wh.first) ||
          !Number(size.substr(x + 1), wh.second))
        return std::nullopt;
      p.PictureSizes.push_back(wh);
    }
  // Each picture name needs exactly one size, and a picture line without any picture file is
  // rejected.
  if (p.Pictures.empty() || p.Pictures.size() != p.PictureSizes.size()) return std::nullopt;
  p.Info = {t[15], t[16], t[17], t[18], t[19], t[20]};
  return p;
}

}  // namespace

// Any change in one of these values gives a different line, so pictures recorded under the old
// line no longer match.
std::string GalleryPictureSettings(const GallerySettings& s) {
  // Lowercase and the sources' names shape the file names, which are
  // compared by themselves; the page settings change only the pages.
  return "style=" + std::to_string(StoredNumber(s.PageStyle)) + " box=" + std::to_string(s.Width) +
         " display=" + std::to_string(s.OrgWidth) + " smaller=" + std::to_string(s.SmallerOrg ? 1 : 0) +
         " format=" + std::to_string(StoredNumber(PictureFormat(s))) + " quality=" + std::to_string(PictureQuality(s)) +
         " upright=" + std::to_string(s.ImgAutoRotate ? 1 : 0) + " fast=" + std::to_string(s.FastResize ? 1 : 0);
}

// Settings come right after the header, then pictures, files and albums; the reader accepts the
// middle lines in any order.
std::string FormatGalleryManifest(const TGalleryManifest& m) {
  std::string out(kHeader);
  out += "\nsettings\t" + Escape(m.Settings) + "\n";
  for (const auto& p : m.Pictures) {
    const TGalleryNames& n = p.Names;
    const std::string fields[] = {p.Source, std::to_string(p.SourceSize), std::to_string(p.SourceTime),
                                  std::to_string(p.Width), std::to_string(p.Height), n.Thumbnail, n.Smaller,
                                  n.PlainCopy, n.Target, n.LinkPage, n.Thumbnail2x, n.Smaller2x, n.Full,
                                  JoinNames(p.Pictures), JoinSizes(p.PictureSizes), p.Info.Title,
                                  p.Info.Description, p.Info.Date, p.Info.Camera, p.Info.Lens, p.Info.Exposure};
    out += "picture";
    for (const auto& f : fields) out += "\t" + Escape(f);
    out += "\n";
  }
  for (const auto& f : m.Files) out += "file\t" + Escape(f) + "\n";
  for (const auto& a : m.Albums) out += "album\t" + Escape(a) + "\n";
  out += std::string(kEnd) + "\n";
  return out;
}

std::optional<TGalleryManifest> ParseGalleryManifest(std::string_view text) {
  // Requiring the final newline rejects a file cut short; dropping it before splitting avoids an
  // empty last line.
  if (text.empty() || text.back() != '\n') return std::nullopt;  // cut short
  std::vector<std::string_view> lines = Split(text.substr(0, text.size() - 1), '\n');
  if (lines.size() < 3 || lines.front() != kHeader || lines.back() != kEnd) return std::nullopt;
  TGalleryManifest m;
  bool settings = false;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> f = Split(lines[i], '\t');
    if (f[0] == "picture") {
      auto p = ParsePicture(f);
      if (!p) return std::nullopt;
      m.Pictures.push_back(std::move(*p));
      continue;
    }
    if (f.size() != 2) return std::nullopt;
    auto value = Unescape(f[1]);
    if (!value) return std::nullopt;
    if (f[0] == "settings" && !settings) {
      m.Settings = std::move(*value);
      settings = true;
    } else if (f[0] == "file" && IsRemovableGalleryName(*value)) {
      m.Files.push_back(std::move(*value));
    } else if (f[0] == "album" && IsRemovableGalleryName(*value)) {
      m.Albums.push_back(std::move(*value));
    } else {
      return std::nullopt;
    }
  }
  if (!settings) return std::nullopt;
  return m;
}

// For example "tn_a.jpg" passes, while "a/b.jpg", ".." and the manifest's own name fail.
bool IsRemovableGalleryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name != kGalleryManifest &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Album folders are not included, and of the Names only LinkPage; duplicates are kept as they
// come.
std::vector<std::string> ManifestFileNames(const TGalleryManifest& m) {
  std::vector<std::string> names;
  for (const auto& p : m.Pictures) {
    names.insert(names.end(), p.Pictures.begin(), p.Pictures.end());
    names.push_back(p.Names.LinkPage);
  }
  names.insert(names.end(), m.Files.begin(), m.Files.end());
  return names;
}

}  // namespace pictaro
