/*
 * Writes, reads and drops a record's password field, sending the secret either to the keyring,
 * with only the marker in the file, or into the file as scrambled text. Each keyring item is keyed
 * by the store's file path, record and field, so write, read and forget must use the same triple
 * to reach the same item.
 */
#include "core/publish/stored_password.h"

#include "core/publish/crypto_fix.h"
#include "core/publish/password_vault.h"
#include "core/settings/settings_warnings.h"

namespace pictaro {

void WritePasswordField(TRegStore& store, const std::string& record, const std::string& field,
                        const std::string& password, const std::string& label) {
  TVaultItem item{store.FilePath(), record, field};
  // An empty password never goes to the keyring, and a failed keyring store falls through to the
  // scrambled copy in the file.
  if (!password.empty() && TPasswordVault::Store(item, label, password)) {
    store.WriteText(record, field, kKeyringMarker);
    return;
  }
  TPasswordVault::Clear(item);  // a stale keyring copy must not outlive the change
  store.WriteText(record, field, ScrambleText(password));
}

void WriteNoPasswordField(TRegStore& store, const std::string& record, const std::string& field) {
  TPasswordVault::Clear(TVaultItem{store.FilePath(), record, field});
  store.WriteText(record, field, ScrambleText(""));
}

std::string ReadPasswordField(const TRegStore& store, const std::string& record, const std::string& field,
                              bool* unavailable) {
  if (unavailable) *unavailable = false;
  std::string stored = store.ReadText(record, field, "");
  // A marker with no keyring item reads as empty but sets unavailable, so a caller can ask for the
  // password instead of sending none.
  if (stored == kKeyringMarker) {
    auto secret = TPasswordVault::Lookup(TVaultItem{store.FilePath(), record, field});
    if (secret) return *secret;
    if (unavailable) *unavailable = true;
    return {};
  }
  if (stored.empty()) return {};
  std::string clear;
  if (TryUnscramble(stored, ScrambleKeyText(), &clear)) return clear;
  // A cut or changed value (or one scrambled under another key text) is not
  // an empty password: the record says it has none it can give.
  ReportSettingsWarning("the stored password of \"" + record + "\" in " + store.FilePath() +
                        " cannot be decoded; give the password again");
  if (unavailable) *unavailable = true;
  return {};
}

void ForgetPasswordField(const TRegStore& store, const std::string& record, const std::string& field) {
  // Only a field holding the marker has a keyring item to clear.
  if (store.ReadText(record, field, "") == kKeyringMarker)
    TPasswordVault::Clear(TVaultItem{store.FilePath(), record, field});
}

}  // namespace pictaro
