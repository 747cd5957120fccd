#pragma once
// Scrambling of stored passwords: authenticated encryption
// (XChaCha20-Poly1305 with a fresh random nonce each time, stored in front
// of the cipher text), written as printable text. Scrambling the same text
// twice gives two different texts; both unscramble to it. The key is derived from a key text that
// the program holds, so this hides a password from a glance at the file, not
// from someone who has the program; the desktop keyring is the safe place.
#include <string>
#include <string_view>

namespace pictaro {

// The built-in key text.
inline constexpr std::string_view ScrambleKey = "mavelin371kq(ze2/!pw7utho:xb&^90126vcm^*=+yhtrwlnp:qoeu,zrlfcxdds";

// direction 1 scrambles `text`; 0 unscrambles it. Unscrambling a text that
// was not made with this key (or was changed) gives the empty text.
std::string CryptoFix(std::string_view text, std::string_view key, int direction);

// As CryptoFix(..., 0), but tells whether the stored text was genuine.
bool TryUnscramble(std::string_view stored, std::string_view key, std::string* clear);

// The key text in use: the setting "ScrambleKey" of section "Publish" in
// KSPictaro.ini, else the built-in ScrambleKey.
std::string ScrambleKeyText();

std::string ScrambleText(std::string_view text);
std::string UnscrambleText(std::string_view text);

}  // namespace pictaro
