#pragma once
// How record names and field values are written into the store's INI files.
// The INI syntax gives meaning to "[", "]", "=", ";", "#" and to spaces at
// either end of a name or value, and a line break would split a value; those
// bytes (and "%") are written as %XX so that every text reads back exactly as
// it was written. Record names also encode every non-ASCII byte, so that two
// names match ignoring ASCII letter case exactly when their encodings do.
#include <string>
#include <string_view>

namespace pictaro {

std::string EncodeRecordName(std::string_view name);
std::string EncodeFieldValue(std::string_view value);
// Undoes either encoding; a "%" not followed by two hex digits stays as it is.
std::string DecodeStoreText(std::string_view text);

}  // namespace pictaro
