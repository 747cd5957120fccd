// Secure publishing without a server: protocol names and ports, the stored
// profile fields, fingerprints, the known-hosts file and the host-key
// decisions.
#include <filesystem>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include "core/publish/host_key_check.h"
#include "core/publish/known_hosts.h"
#include "core/publish/profile.h"
#include "core/publish/protocol.h"
#include "core/publish/server_identity.h"
#include "core/publish/server_trust.h"
#include "core/publish/tls_check.h"
#include "core/publish/upload_session.h"
#include "core/settings/enum_member.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/test_servers.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each test gets its own temporary folder, and the two ScopedEnv members point the config folder
// there and set PICTARO_KEYRING to 0. The tests read and write Profiles.ini and known_hosts inside
// that folder. `dir` must stay first, because members are built in declaration order and the later
// members use its path.
struct SecureRules : ::testing::Test {
  TempDir dir;
  test::ScopedEnv config{"PICTARO_CONFIG_DIR", dir.Path().c_str()};
  test::ScopedEnv keyring{"PICTARO_KEYRING", "0"};
  std::string profiles = dir / "Profiles.ini";
  std::string knownHosts = dir / "known_hosts";
};

// An SSH public key blob: string type, then key material.
std::string Blob(const std::string& type, const std::string& material) {
  // Writes a length as four big-endian bytes; each cast keeps only the low byte of the shifted
  // value, so 11 becomes 00 00 00 0B.
  auto be32 = [](std::size_t n) {
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
  };
  // For example, Blob("ssh-ed25519", 32 bytes) is 4 + 11 + 4 + 32 = 51 bytes.
  return be32(type.size()) + type + be32(material.size()) + material;
}

// Encodes with libsodium's original padded alphabet, the form a known_hosts line holds.
std::string Base64(const std::string& blob) {
  // sodium_base64_encoded_len counts the terminating NUL, so the buffer is one byte longer than
  // the text.
  std::string out(sodium_base64_encoded_len(blob.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(blob.data()), blob.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Cuts the string at the NUL that sodium_bin2base64 wrote, leaving only the Base64 characters.
  out.resize(out.find('\0'));
  return out;
}

// Each row is a word the parser accepts, the protocol it gives and that protocol's default port.
// Matching ignores case ("FTPS"), and a stored number ("3") is accepted too.
TEST(Protocols, NamesPortsAndThePortFollowingTheProtocol) {
  struct {
    const char* word;
    TFtpProtocol protocol;
    int port;
  } table[] = {{"ftp", TFtpProtocol::Ftp, 21},
               {"FTPS", TFtpProtocol::FtpsExplicit, 21},
               {"ftps-implicit", TFtpProtocol::FtpsImplicit, 990},
               {"sftp", TFtpProtocol::Sftp, 22},
               {"3", TFtpProtocol::Sftp, 22}};
  for (const auto& t : table) {
    ASSERT_EQ(ParseProtocolName(t.word), t.protocol) << t.word;
    EXPECT_EQ(DefaultPort(t.protocol), t.port);
    // The name ProtocolName writes must parse back to the same protocol.
    EXPECT_EQ(ParseProtocolName(ProtocolName(t.protocol)), t.protocol);
  }
  // Unknown words and out-of-range numbers give an empty result rather than a guess.
  for (const char* bad : {"", "ssh", "ftpes", "4", "-1", "scp"}) EXPECT_FALSE(ParseProtocolName(bad)) << bad;
  // A stored number with no protocol keeps its digits as its name.
  EXPECT_EQ(ProtocolName(FromStoredNumber<TFtpProtocol>(7)), "7");
  EXPECT_EQ(ProtocolCaptions().size(), 4u);

  // A port left at the old default follows; a chosen one stays.
  EXPECT_EQ(PortAfterProtocolChange(TFtpProtocol::Ftp, TFtpProtocol::Sftp, "21"), "22");
  // An empty port counts as "left at the default", so it takes the new protocol's 990.
  EXPECT_EQ(PortAfterProtocolChange(TFtpProtocol::Ftp, TFtpProtocol::FtpsImplicit, ""), "990");
  EXPECT_EQ(PortAfterProtocolChange(TFtpProtocol::Sftp, TFtpProtocol::FtpsExplicit, "22"), "21");
  // Explicit FTPS shares port 21 with FTP, so nothing changes.
  EXPECT_EQ(PortAfterProtocolChange(TFtpProtocol::Ftp, TFtpProtocol::FtpsExplicit, "21"), "21");
  EXPECT_EQ(PortAfterProtocolChange(TFtpProtocol::Ftp, TFtpProtocol::Sftp, "2222"), "2222");
  // The port follows only when it equals the old protocol's default; 21 differs from implicit
  // FTPS's 990, so it is kept.
  EXPECT_EQ(PortAfterProtocolChange(TFtpProtocol::FtpsImplicit, TFtpProtocol::Sftp, "21"), "21")
      << "21 was chosen for implicit FTPS";
}

// A profile written before Protocol, TrustedFingerprint and KeyFile existed must read as plain
// FTP, with those fields empty.
TEST_F(SecureRules, AStoredProfileWithoutTheNewValuesIsPlainFtpAsBefore) {
  WriteFile(profiles, "[old]\nItemName=old\nHostName=h\nPort=21\nPassiveMode=1\nTimeout=60\n");
  TProfile p;
  p.Read("old");
  EXPECT_EQ(p.Protocol, TFtpProtocol::Ftp);
  EXPECT_EQ(p.TrustedFingerprint, "");
  EXPECT_EQ(p.KeyFile, "");
  EXPECT_EQ(p.Port, "21");

  // The new fields must survive Save and Read, including a key path that holds a space.
  p.Protocol = TFtpProtocol::Sftp;
  // "SHA256:" followed by 43 characters has the length of an unpadded Base64 SHA-256 digest.
  p.TrustedFingerprint = "SHA256:" + std::string(43, 'A');
  p.KeyFile = "/home/me/.ssh/id key";
  p.Save("old");
  TProfile q;
  q.Read("old");
  EXPECT_EQ(q.Protocol, TFtpProtocol::Sftp);
  EXPECT_EQ(q.TrustedFingerprint, p.TrustedFingerprint);
  EXPECT_EQ(q.KeyFile, p.KeyFile);
}

TEST_F(SecureRules, StoringATrustedFingerprintTouchesNothingElse) {
  TProfile p;
  p.HostName = "h";
  p.Password = "pw";
  p.Protocol = TFtpProtocol::FtpsExplicit;
  p.Save("site");
  std::string before = ReadFile(profiles);
  // The name is given in capitals to show that the lookup ignores case; the password and host name
  // must stay as they were.
  StoreTrustedFingerprint("SITE", "AB:CD");
  TProfile q;
  q.Read("site");
  EXPECT_EQ(q.TrustedFingerprint, "AB:CD") << "names match ignoring case";
  EXPECT_EQ(q.Password, "pw");
  EXPECT_EQ(q.HostName, "h");
  // A profile that is not stored is not created by it.
  StoreTrustedFingerprint("elsewhere", "AB:CD");
  std::vector<std::string> names;
  LoadProfilesIntoStringList(names);
  EXPECT_EQ(names, std::vector<std::string>{"site"});
}

// Each row pairs typed or pasted text with what NormalizeFingerprint returns. Hex digests of 64
// digits, with or without a prefix and with any surrounding whitespace, become 32 upper-case pairs
// joined by colons. A 43-character Base64 digest gets the "SHA256:" prefix, with any "=" padding
// dropped. Wrong lengths (62 or 66 hex digits, 42 Base64 characters), a non-Base64 character and
// empty text all give nullopt.
TEST(Fingerprints, TypedOrPastedFormsAreNormalized) {
  std::string hex(64, 'a');
  std::string colons;
  for (int i = 0; i < 32; ++i) colons += std::string(i ? ":" : "") + "AA";
  struct {
    std::string typed;
    std::optional<std::string> stored;
  } table[] = {
      {hex, colons},
      {"sha256 Fingerprint=" + colons, colons},  // openssl x509 -fingerprint -sha256
      {"SHA256:" + hex, colons},
      {"  " + colons + "\n", colons},
      {"SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"},
      {"uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s=", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"},
      {hex.substr(2), std::nullopt},
      {hex + "00", std::nullopt},
      {"SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2", std::nullopt},
      {"SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3t!2s", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& t : table) EXPECT_EQ(NormalizeFingerprint(t.typed), t.stored) << t.typed;
  // The colon form marks a TLS certificate fingerprint; the "SHA256:" form marks an SSH host key.
  EXPECT_TRUE(IsCertificateFingerprint(colons));
  EXPECT_FALSE(IsCertificateFingerprint("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"));
}

// A .pub line is "type base64 comment". The middle field is taken from between the first two
// spaces and decoded, giving the raw blob that the library hashes.
TEST(Fingerprints, HostKeyFingerprintAndTypeMatchSshKeygen) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/ssh-keygen");
  TempDir dir;
  ASSERT_EQ(test::MakeSshKey(dir / "key"), "");
  std::string pub = ReadFile(dir / "key.pub");
  auto sp1 = pub.find(' '), sp2 = pub.find(' ', sp1 + 1);
  std::string b64 = pub.substr(sp1 + 1, sp2 - sp1 - 1);
  // The decoded data is always shorter than its Base64 text, so this buffer is big enough; it is
  // then trimmed to `len`.
  std::string blob(b64.size(), '\0');
  std::size_t len = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(blob.data()), blob.size(), b64.data(), b64.size(),
                              nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  blob.resize(len);
  EXPECT_EQ(SshKeyFingerprint(blob), test::SshKeygenFingerprint(dir / "key.pub"));
  EXPECT_EQ(SshKeyType(blob), "ssh-ed25519");
  // Malformed blobs: empty, a length field cut short, a length of 0x50 with only three bytes after
  // it, and a length of 0xFFFFFFFF. Each must give no type and must not read past the end.
  for (std::string bad : {std::string(), std::string("\0\0\0", 3), std::string("\0\0\0\x50ssh", 7),
                          std::string("\xff\xff\xff\xff", 4)})
    EXPECT_EQ(SshKeyType(bad), "") << "a malformed blob has no type";
}

// The file starts with a comment, another host and an @cert-authority line; adding and forgetting
// keys must leave them untouched.
TEST_F(SecureRules, KnownHostsAddFindAndForgetKeepOtherLines) {
  WriteFile(knownHosts, "# mine\nother.example ssh-rsa AAAAB3Nza\n@cert-authority *.example ssh-ed25519 AAAAC3\n");
  std::string key = Base64(Blob("ssh-ed25519", std::string(32, 'k')));
  // A port other than 22 is written as "[host]:port"; port 22 is written as the bare host name.
  AddKnownHostKey(knownHosts, "127.0.0.1", 2222, "ssh-ed25519", key);
  AddKnownHostKey(knownHosts, "example.com", 22, "ssh-ed25519", key);
  std::string text = ReadFile(knownHosts);
  EXPECT_NE(text.find("[127.0.0.1]:2222 ssh-ed25519 " + key + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nexample.com ssh-ed25519 "), std::string::npos) << "port 22 is written without it";
  // rfind with position 0 tests a prefix: the original lines are still at the start, so the new
  // entries were appended.
  EXPECT_EQ(text.rfind("# mine\nother.example ssh-rsa AAAAB3Nza\n@cert-authority", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(knownHosts.c_str(), &st), 0);
  // The file is created with mode 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto found = FindKnownHostKeys(knownHosts, "127.0.0.1", 2222);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].KeyType, "ssh-ed25519");
  EXPECT_EQ(found[0].Fingerprint, SshKeyFingerprint(Blob("ssh-ed25519", std::string(32, 'k'))));
  EXPECT_TRUE(FindKnownHostKeys(knownHosts, "127.0.0.1", 22).empty()) << "another port is another server";
  EXPECT_TRUE(FindKnownHostKeys(dir / "missing", "127.0.0.1", 2222).empty());

  // A line shared by several names loses only the forgotten one.
  WriteFile(knownHosts, ReadFile(knownHosts) + "a.example,[127.0.0.1]:2222 ssh-rsa AAAA comment here\n");
  // The count 2 covers the whole ed25519 line and the one name removed from the shared line;
  // a.example keeps its key and comment.
  EXPECT_EQ(ForgetKnownHost(knownHosts, "127.0.0.1", 2222), 2);
  text = ReadFile(knownHosts);
  EXPECT_EQ(text.find("[127.0.0.1]:2222"), std::string::npos) << text;
  EXPECT_NE(text.find("\na.example ssh-rsa AAAA comment here\n"), std::string::npos) << text;
  EXPECT_NE(text.find("example.com ssh-ed25519"), std::string::npos);
  // A second forget finds nothing and returns 0.
  EXPECT_EQ(ForgetKnownHost(knownHosts, "127.0.0.1", 2222), 0);
}

// Each row gives the result of the library's known-hosts check (`match`), the profile's pin, the
// known_hosts contents beforehand, and the expected decision, status and added line. A mismatch is
// refused even when the pin matches. An unknown key is accepted only with its own pin, and only
// then written down. A stored key of another type for [h]:2200 counts as a change, even with a
// matching pin.
TEST_F(SecureRules, HostKeyDecisions) {
  std::string key = Blob("ssh-ed25519", std::string(32, 'n'));
  std::string old = Blob("ssh-ed25519", std::string(32, 'o'));
  std::string fp = SshKeyFingerprint(key);
  struct {
    const char* what;
    THostKeyCheck::TMatch match;
    std::string pin;
    std::string fileBefore;
    bool accepted;
    TServerIdentity::TStatus status;
    bool addsLine;
  } table[] = {
      {"known key", THostKeyCheck::Match, "", "", true, TServerIdentity::Known, false},
      {"changed key", THostKeyCheck::Mismatch, fp, "", false, TServerIdentity::Changed, false},
      {"unknown key", THostKeyCheck::Missing, "", "", false, TServerIdentity::Unknown, false},
      {"unknown key, other pin", THostKeyCheck::Missing, SshKeyFingerprint(old), "", false, TServerIdentity::Unknown,
       false},
      {"unknown key, its pin", THostKeyCheck::Missing, fp, "", true, TServerIdentity::Added, true},
      {"a key of another type is stored", THostKeyCheck::Missing, fp,
       "[h]:2200 ssh-rsa " + Base64(Blob("ssh-rsa", "r")) + "\n", false, TServerIdentity::Changed, false},
  };
  for (const auto& t : table) {
    WriteFile(knownHosts, t.fileBefore);
    THostKeyCheck check;
    check.Reset("h", 2200, knownHosts, t.pin);
    // The presented key is `key`; Base64(old) is passed as the key on record, which for Changed
    // shows up as KnownFingerprint.
    EXPECT_EQ(check.Decide(t.match, key, Base64(old)), t.accepted) << t.what;
    TServerIdentity id = check.Result();
    EXPECT_EQ(id.Status, t.status) << t.what;
    EXPECT_EQ(id.Fingerprint, fp);
    EXPECT_EQ(id.KeyType, "ssh-ed25519");
    // The expected number of stored keys is 1 if the file had a line, plus 1 when the row adds one
    // (the bool counts as 0 or 1).
    EXPECT_EQ(FindKnownHostKeys(knownHosts, "h", 2200).size(), (t.fileBefore.empty() ? 0u : 1u) + t.addsLine)
        << t.what;
    if (t.status == TServerIdentity::Changed) {
      EXPECT_NE(id.KnownFingerprint.find("SHA256:"), std::string::npos) << t.what;
      EXPECT_NE(RefusalText(id).find("The host key of h:2200 has changed"), std::string::npos);
    }
  }
  // A pinned key that cannot be written down is trusted for this connection
  // all the same, and the log says it was not stored.
  WriteFile(dir / "plain", "a file, not a folder");
  // dir/plain is a file, so plain/known_hosts cannot be created; the pin still lets Decide accept
  // the key.
  THostKeyCheck check;
  check.Reset("h", 2200, dir / "plain/known_hosts", fp);
  EXPECT_TRUE(check.Decide(THostKeyCheck::Missing, key, ""));
  EXPECT_EQ(check.Result().Status, TServerIdentity::Added);
  EXPECT_NE(IdentitySummary(check.Result()).find(", but the key could not be stored in"), std::string::npos)
      << IdentitySummary(check.Result());
}

TEST_F(SecureRules, ForgettingTrustDropsThePinAndTheKnownKeys) {
  TProfile p;
  p.HostName = "127.0.0.1";
  p.Port = "2222";
  p.Protocol = TFtpProtocol::Sftp;
  p.TrustedFingerprint = "SHA256:" + std::string(43, 'B');
  p.Save("s");
  AddKnownHostKey(KnownHostsPath(), "127.0.0.1", 2222, "ssh-ed25519", Base64(Blob("ssh-ed25519", "x")));
  // Reading the profile again after Save shows that the pin came from the file.
  p.Read("s");
  EXPECT_EQ(KnownKeysOf(p).size(), 1u);
  EXPECT_EQ(ForgetServerTrust(p), 2);
  TProfile q;
  q.Read("s");
  EXPECT_EQ(q.TrustedFingerprint, "");
  EXPECT_TRUE(KnownKeysOf(q).empty());
  EXPECT_EQ(ForgetServerTrust(q), 0);
}

// Install with an empty path loads the system authority bundle; with a file, only the authorities
// in that file are counted.
TEST_F(SecureRules, CertificatesAreCheckedAgainstTheSystemAuthoritiesOrTheGivenFile) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/openssl");
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  TTlsCheck check;
  ASSERT_TRUE(check.Install(curl, ""));
  // Debian's bundle holds well over a hundred; a handful would mean the
  // wrong file (then every real server would be refused).
  EXPECT_GT(check.AuthorityCount(), 50);
  ASSERT_EQ(test::MakeSelfSignedCertificate(dir / "one.pem", "127.0.0.1"), "");
  check.Install(curl, dir / "one.pem.crt");
  EXPECT_EQ(check.AuthorityCount(), 1);
  curl_easy_cleanup(curl);
}

// Protocol number 4 is not a known protocol (see the parse table above). Prepare must refuse and
// show one message naming the number, instead of falling back to FTP.
TEST_F(SecureRules, AnUnknownProtocolNumberIsRefusedRatherThanSentAsPlainFtp) {
  test::ScriptedPrompter ask;
  TRemoteServerObserver quiet;
  TUploadSession session(quiet, ask);
  TProfile p;
  p.ProfileName = "future";
  p.HostName = "127.0.0.1";
  p.Protocol = FromStoredNumber<TFtpProtocol>(4);
  EXPECT_FALSE(session.Prepare(p, {}, {}));
  ASSERT_EQ(ask.Shown.size(), 1u);
  EXPECT_NE(ask.Shown[0].Text.find("uses the transfer protocol 4"), std::string::npos);
}

}  // namespace
}  // namespace pictaro
