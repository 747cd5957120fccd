#include "core/publish/crypto_fix.h"

#include <array>
#include <mutex>
#include <sodium.h>
#include <stdexcept>
#include <vector>

#include "core/platform/folders.h"
#include "core/settings/ini_access.h"

namespace pictaro {
namespace {

// Marks the form of the scrambled text, so a later form can be told apart.
constexpr std::string_view kPrefix = "S1.";
constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int kB64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

void InitSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

using Key = std::array<unsigned char, 32>;

// The encryption key from the key text. (Versions that made the nonce from
// the text derived a second key for that; their values read all the same,
// as every value carries its nonce.)
Key DeriveKey(std::string_view keyText, std::string_view purpose) {
  Key out{};
  std::string input = std::string(purpose) + '\0' + std::string(keyText);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                     nullptr, 0);
  return out;
}

std::string Scramble(std::string_view text, std::string_view keyText) {
  Key enc = DeriveKey(keyText, "pictaro scramble encryption");
  std::vector<unsigned char> box(kNonce + text.size() + kTag);
  const auto* plain = reinterpret_cast<const unsigned char*>(text.data());
  // A fresh random nonce for every write, so equal passwords do not give
  // equal texts on disk.
  randombytes_buf(box.data(), kNonce);
  unsigned long long cipherLen = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(box.data() + kNonce, &cipherLen, plain, text.size(), nullptr, 0,
                                             nullptr, box.data(), enc.data());
  std::string out(sodium_base64_encoded_len(box.size(), kB64), '\0');
  sodium_bin2base64(out.data(), out.size(), box.data(), box.size(), kB64);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return std::string(kPrefix) + out;
}

}  // namespace

bool TryUnscramble(std::string_view stored, std::string_view keyText, std::string* clear) {
  InitSodium();
  clear->clear();
  if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
  stored.remove_prefix(kPrefix.size());
  std::vector<unsigned char> box(stored.size());
  std::size_t len = 0;
  if (sodium_base642bin(box.data(), box.size(), stored.data(), stored.size(), nullptr, &len, nullptr, kB64) != 0 ||
      len < kNonce + kTag)
    return false;
  Key enc = DeriveKey(keyText, "pictaro scramble encryption");
  std::vector<unsigned char> plain(len - kNonce - kTag + 1);
  unsigned long long plainLen = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLen, nullptr, box.data() + kNonce,
                                                 len - kNonce, nullptr, 0, box.data(), enc.data()) != 0)
    return false;
  clear->assign(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(plainLen));
  sodium_memzero(plain.data(), plain.size());
  return true;
}

std::string CryptoFix(std::string_view text, std::string_view key, int direction) {
  InitSodium();
  if (direction == 1) return Scramble(text, key);
  std::string clear;
  TryUnscramble(text, key, &clear);
  return clear;
}

std::string ScrambleKeyText() {
  return IniReadString(SettingsFile("KSPictaro.ini"), "Publish", "ScrambleKey", std::string(ScrambleKey));
}

std::string ScrambleText(std::string_view text) { return CryptoFix(text, ScrambleKeyText(), 1); }
std::string UnscrambleText(std::string_view text) { return CryptoFix(text, ScrambleKeyText(), 0); }

}  // namespace pictaro
