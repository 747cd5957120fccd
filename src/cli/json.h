#pragma once
#include <string>
#include <string_view>

namespace pictaro::cli {

// A JSON string literal (with quotes). Well-formed UTF-8 is kept as it is;
// each byte that is not part of it becomes \udcXX (U+DC80..U+DCFF, the
// escape Python's surrogateescape uses), so every line is valid JSON and
// os.fsencode(json.loads(line)) gives back the original bytes.
std::string JsonString(std::string_view text);

}  // namespace pictaro::cli
