/*
 * Stores, looks up and clears passwords in the Secret Service through libsecret's synchronous
 * calls, so each call blocks until the service answers. Every item carries three string
 * attributes, the store file, the lower-cased record name and the field, and one static schema
 * describes them. Each call first checks Enabled, so PICTARO_KEYRING=0 turns all three into
 * no-ops. Errors are collected in an ErrorHolder and freed without being reported.
 */
#include "core/publish/password_vault.h"

#include <cstdlib>
#include <cstring>
#include <libsecret/secret.h>

#include "base/ascii.h"

namespace pictaro {
namespace {

const SecretSchema* Schema() {
  // The attribute list ends with an entry whose name is nullptr, as libsecret requires.
  static const SecretSchema schema = {
      "org.kestrelle.Pictaro.Password",
      SECRET_SCHEMA_NONE,
      {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"record", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"field", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Lower-casing makes "MyServer" and "myserver" reach the same item.
std::string RecordKey(const TVaultItem& item) { return AsciiLower(item.Record); }

// Frees a GError on every path; its message is not passed on because the
// caller's fallback is the answer to any keyring failure.
struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
};

}  // namespace

bool TPasswordVault::Enabled() {
  const char* v = std::getenv("PICTARO_KEYRING");
  // Only the exact value "0" turns the keyring off; unset, empty, "false" or "00" leave it on.
  return !(v && std::strcmp(v, "0") == 0);
}

bool TPasswordVault::Store(const TVaultItem& item, const std::string& label, const std::string& password) {
  if (!Enabled()) return false;
  ErrorHolder e;
  std::string record = RecordKey(item);
  gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                           nullptr, &e.error, "store", item.StoreFile.c_str(), "record",
                                           record.c_str(), "field", item.Field.c_str(), nullptr);
  // Both the return value and the error are checked; either one failing gives false.
  return ok && !e.error;
}

std::optional<std::string> TPasswordVault::Lookup(const TVaultItem& item) {
  if (!Enabled()) return std::nullopt;
  ErrorHolder e;
  std::string record = RecordKey(item);
  gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &e.error, "store", item.StoreFile.c_str(), "record",
                                              record.c_str(), "field", item.Field.c_str(), nullptr);
  // A missing item and a keyring error both come back as nullptr here and give nothing.
  if (!secret) return std::nullopt;
  std::string out(secret);
  // secret_password_free clears the secret's memory before freeing it, so only the std::string
  // copy remains.
  secret_password_free(secret);
  return out;
}

void TPasswordVault::Clear(const TVaultItem& item) {
  if (!Enabled()) return;
  ErrorHolder e;
  std::string record = RecordKey(item);
  // The result and any error are ignored: a keyring that cannot clear the item leaves it in place.
  secret_password_clear_sync(Schema(), nullptr, &e.error, "store", item.StoreFile.c_str(), "record", record.c_str(),
                             "field", item.Field.c_str(), nullptr);
}

}  // namespace pictaro
