#pragma once
// A password field of a stored record. When the desktop keyring takes the
// password, the file holds only the marker "@keyring"; otherwise it holds the
// scrambled password (ScrambleText). The empty password is always written
// scrambled, so every record has the field.
#include <string>

#include "core/publish/reg_store.h"

namespace pictaro {

inline constexpr const char* kKeyringMarker = "@keyring";

// Writes the field into `store` (the caller flushes). `label` names the item
// in the keyring's own windows.
void WritePasswordField(TRegStore& store, const std::string& record, const std::string& field,
                        const std::string& password, const std::string& label);
// Writes the scrambled empty text and drops any keyring item: for a
// password the user chose not to keep.
void WriteNoPasswordField(TRegStore& store, const std::string& record, const std::string& field);
// Reads the field; a missing or empty field reads as the scrambled empty
// text would. `unavailable` (optional) is set when the password lies in a
// keyring that could not give it, or when the stored text cannot be
// unscrambled (that is also reported as a settings warning); the result is
// then empty.
std::string ReadPasswordField(const TRegStore& store, const std::string& record, const std::string& field,
                              bool* unavailable = nullptr);
// Drops the keyring item of the field, if any (on delete or rename).
void ForgetPasswordField(const TRegStore& store, const std::string& record, const std::string& field);

}  // namespace pictaro
