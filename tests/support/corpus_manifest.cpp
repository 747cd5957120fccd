/*
 * Reads the corpus's tab-separated MANIFEST.tsv into TManifestEntry records and selects them by
 * folder. ReadCorpusManifest drops the header line and any line with fewer than nine fields.
 * ManifestEntries rereads the whole file on every call.
 */
#include "support/corpus_manifest.h"

#include <fstream>

#include "support/test_env.h"

namespace pictaro::test {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Every tab ends a field, so two adjacent tabs give an empty field, and a line with no tab
    // gives a single field.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

int ToInt(const std::string& s) {
  try {
    return std::stoi(s);
  } catch (...) {  // "-" or empty for files without a size
    return 0;
  }
}

}  // namespace

std::vector<TManifestEntry> ReadCorpusManifest() {
  std::vector<TManifestEntry> entries;
  if (CorpusDir().empty()) return entries;
  std::ifstream f(CorpusDir() + "/MANIFEST.tsv");
  std::string line;
  std::getline(f, line);  // column names
  while (std::getline(f, line)) {
    const auto c = SplitTabs(line);
    // Columns 6 and 7 are not kept; the notes column, index 9, is optional and defaults to empty.
    if (c.size() < 9) continue;
    entries.push_back({c[0], c[1], ToInt(c[2]), ToInt(c[3]), c[4], c[5], c[8], c.size() > 9 ? c[9] : ""});
  }
  return entries;
}

std::vector<TManifestEntry> ManifestEntries(const std::string& folder) {
  std::vector<TManifestEntry> out;
  for (auto& e : ReadCorpusManifest())
    if (e.Path.rfind(folder + "/", 0) == 0) out.push_back(std::move(e));
  return out;
}

bool ReadBeyondTheManifest(const TManifestEntry& e) {
  return e.Path == "broken/tiff_tiled_separate_planes.tif" || e.Path == "broken/gif_deferred_clear.gif";
}

}  // namespace pictaro::test
