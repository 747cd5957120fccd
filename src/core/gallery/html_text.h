#pragma once
// Putting file names and typed texts into HTML without breaking it.
#include <string>
#include <string_view>

namespace pictaro {

// A file name as one URL path segment for href and src: everything but
// letters, digits and - . _ ~ ! $ ' ( ) * + , ; = @ is percent-encoded
// byte by byte (space, #, ?, %, ", <, &, :, / and every non-ASCII byte), so
// a browser finds the file whatever its name.
std::string UrlPathSegment(std::string_view name);

// Text shown on a page: & < > " ' become entities, and characters beyond
// ASCII become numeric references, so the text reads right whatever
// encoding the browser assumes. Bytes that are not UTF-8 show as U+FFFD.
std::string HtmlText(std::string_view text);

// A typed value kept as typed inside a double-quoted attribute: only its
// double quotes are escaped, so it cannot end the attribute.
std::string QuoteSafe(std::string_view value);

}  // namespace pictaro
