/*
 * Reads and rewrites an OpenSSH-style known-hosts file as a list of lines, each kept verbatim in
 * TLine.Text and, when it is a plain entry, also split into hosts, key type, base64 key and
 * trailing text. FindKnownHostKeys only reads; AddKnownHostKey and ForgetKnownHost hold a
 * TSettingsLock across ReadLines and WriteLines, so a read-modify-write is one step. Host matching
 * compares whole names case-insensitively against KnownHostName, so "[host]:port" and "host"
 * entries never match each other. Lines that are not parsed (comments, blanks, '@' markers, short
 * lines) are written back exactly as read.
 */
#include "core/publish/known_hosts.h"

#include <sodium.h>
#include <sys/stat.h>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/platform/folders.h"
#include "core/publish/server_identity.h"
#include "core/settings/ini_update.h"

namespace pictaro {
namespace {

// Text is what WriteLines emits, so a parsed line is only ever changed by building a new Text and
// parsing it again.
struct TLine {
  std::string Text;
  std::vector<std::string> Hosts;  // empty for comments, blanks and marker lines
  std::string KeyType, KeyBase64, Rest;
};

// The first maxParts - 1 blank-separated words and the rest of the text.
std::vector<std::string> SplitBlanks(std::string_view text, std::size_t maxParts) {
  // Example with maxParts 4: "a b  c d e" gives "a", "b", "c" and "d e", the last part keeping its
  // inner blanks.
  std::vector<std::string> parts;
  text = Trim(text);
  while (!text.empty()) {
    // Once maxParts - 1 words are taken, the whole remaining text becomes the last part.
    if (parts.size() + 1 == maxParts) {
      parts.emplace_back(text);
      break;
    }
    auto sp = text.find_first_of(" \t");
    parts.emplace_back(text.substr(0, sp));
    if (sp == std::string_view::npos) break;
    text = Trim(text.substr(sp));
  }
  return parts;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Empty pieces are dropped: "a,,b," gives "a" and "b", and an empty text gives nothing.
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) out.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

TLine ParseLine(std::string text) {
  TLine line;
  line.Text = std::move(text);
  std::string_view t = Trim(line.Text);
  // Such lines keep empty Hosts, so no host lookup or removal ever touches them.
  if (t.empty() || t[0] == '#' || t[0] == '@') return line;
  auto parts = SplitBlanks(t, 4);
  // Fewer than three words is not a usable entry; it is kept as text only.
  if (parts.size() < 3) return line;
  line.Hosts = SplitCommas(parts[0]);
  line.KeyType = parts[1];
  line.KeyBase64 = parts[2];
  if (parts.size() > 3) line.Rest = parts[3];
  return line;
}

std::vector<TLine> ReadLines(const std::string& file) {
  std::vector<TLine> lines;
  struct stat st{};
  // A missing file gives an empty list instead of an error, so the first AddKnownHostKey creates
  // the file.
  if (::stat(file.c_str(), &st) != 0) return lines;
  // The read is limited to 16 MiB (16 << 20 bytes).
  std::string text = ReadWholeFile(file, std::size_t(16) << 20);
  std::size_t start = 0;
  // Stopping at text.size() means a final newline adds no empty line: "a\nb\n" gives two lines.
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string one = text.substr(start, nl - start);
    // CRLF endings are stripped here and WriteLines writes LF only, so a rewrite turns a CRLF file
    // into LF.
    if (!one.empty() && one.back() == '\r') one.pop_back();
    lines.push_back(ParseLine(std::move(one)));
    start = nl + 1;
  }
  return lines;
}

void WriteLines(const std::string& file, const std::vector<TLine>& lines) {
  std::string text;
  for (const auto& l : lines) text += l.Text + "\n";
  WriteFileAtomically(file, text, 0600);
}

bool Names(const std::string& pattern, const std::string& name) { return AsciiIEquals(pattern, name); }

// The decoded key is never longer than its base64 text, so that size is a large enough buffer;
// text that is not valid base64 gives an empty fingerprint.
std::string Fingerprint(const std::string& keyBase64) {
  std::string blob(keyBase64.size(), '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(blob.data()), blob.size(), keyBase64.data(),
                        keyBase64.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return {};
  blob.resize(len);
  return SshKeyFingerprint(blob);
}

}  // namespace

std::string KnownHostsPath() { return SettingsFile("known_hosts"); }

std::string KnownHostName(const std::string& host, int port) {
  // Example: ("example.org", 22) gives "example.org", ("example.org", 2222) gives
  // "[example.org]:2222".
  return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::vector<TKnownHostKey> FindKnownHostKeys(const std::string& file, const std::string& host, int port) {
  std::vector<TKnownHostKey> keys;
  std::string name = KnownHostName(host, port);
  std::vector<TLine> lines;
  // A file that exists but cannot be read gives no keys, the same as a missing file.
  try {
    lines = ReadLines(file);
  } catch (const FileError&) {
    return keys;
  }
  for (const auto& l : lines)
    for (const auto& h : l.Hosts)
      if (Names(h, name)) {
        keys.push_back({l.KeyType, l.KeyBase64, Fingerprint(l.KeyBase64)});
        // One key per line even when the line lists the name twice; two lines for the name give
        // two keys.
        break;
      }
  return keys;
}

void AddKnownHostKey(const std::string& file, const std::string& host, int port, const std::string& keyType,
                     const std::string& keyBase64) {
  TSettingsLock lock(file);  // read and rewritten as one step: no other writer's key is lost
  std::vector<TLine> lines = ReadLines(file);
  // Appends without looking for an equal entry, so adding the same key twice leaves two lines.
  lines.push_back(ParseLine(KnownHostName(host, port) + " " + keyType + " " + keyBase64));
  WriteLines(file, lines);
}

int ForgetKnownHost(const std::string& file, const std::string& host, int port) {
  std::string name = KnownHostName(host, port);
  TSettingsLock lock(file);
  std::vector<TLine> lines = ReadLines(file);
  std::vector<TLine> kept;
  int removed = 0;
  for (auto& l : lines) {
    std::vector<std::string> others;
    for (const auto& h : l.Hosts)
      if (!Names(h, name)) others.push_back(h);
    // Only lines naming the host differ in size after filtering; all others pass through
    // untouched.
    if (others.size() == l.Hosts.size()) {
      kept.push_back(std::move(l));
      continue;
    }
    // Counts lines, not names: a line listing the name twice still counts once.
    ++removed;
    if (others.empty()) continue;
    std::string hosts;
    for (const auto& h : others) hosts += (hosts.empty() ? "" : ",") + h;
    // A shared line keeps its key for the other names, e.g. forgetting "a" turns "a,[a]:2222
    // ssh-ed25519 KEY note" into "[a]:2222 ssh-ed25519 KEY note".
    kept.push_back(ParseLine(hosts + " " + l.KeyType + " " + l.KeyBase64 + (l.Rest.empty() ? "" : " " + l.Rest)));
  }
  // Nothing is written when no line named the host, so an unchanged file is not rewritten.
  if (removed > 0) WriteLines(file, kept);
  return removed;
}

}  // namespace pictaro
