#pragma once
// The lines of the image corpus's MANIFEST.tsv, shared by every engine test.
#include <ostream>
#include <string>
#include <vector>

namespace pictaro::test {

struct TManifestEntry {
  std::string Path;  // relative to the corpus folder, e.g. "png/gray_1bit.png"
  std::string Format;
  int Width = 0;
  int Height = 0;
  std::string Layout;       // bits, samples, colour type, header kind ...
  std::string Compression;
  std::string Expect;       // load, load-tolerance-N, abort, ...
  std::string Notes;
};

// Test names print the file only.
inline void PrintTo(const TManifestEntry& e, std::ostream* os) { *os << e.Path; }

// Every line of the manifest (empty when the corpus is absent).
std::vector<TManifestEntry> ReadCorpusManifest();
// The lines whose path starts with `folder` + "/".
std::vector<TManifestEntry> ManifestEntries(const std::string& folder);

// Files the manifest expects the engine to refuse but which it decodes
// correctly (separate planes in tiles, a GIF with a deferred clear); their
// pixels are checked by the format's own tests.
bool ReadBeyondTheManifest(const TManifestEntry& e);

}  // namespace pictaro::test
