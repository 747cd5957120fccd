// Passwords in the desktop keyring, with the scrambled file value as the
// fallback. The keyring test runs this test program again inside its own
// D-Bus session with a GNOME Keyring daemon unlocked for it.
#include <cstdlib>
#include <filesystem>

#include "core/publish/binary_extensions.h"
#include "core/publish/crypto_fix.h"
#include "core/publish/firewall.h"
#include "core/publish/password_vault.h"
#include "core/publish/reg_store.h"
#include "core/publish/store_keys.h"
#include "core/publish/upload_session.h"
#include "ftp_fixture.h"

namespace pictaro::test {
namespace {

constexpr const char* kInside = "PICTARO_KEYRING_INSIDE";

TEST(Keyring, PasswordsGoToTheKeyringWhenOneRuns) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/dbus-run-session");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/gnome-keyring-daemon");
  TempDir home;
  std::filesystem::create_directories(home / "data");
  std::filesystem::create_directories(home / "config");
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The daemon creates and unlocks a login keyring of its own in the
  // temporary home; exit 77 says the machine cannot run one.
  std::string script =
      "printf test | /usr/bin/gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 77; "
      "exec '" + self + "' --gtest_filter='KeyringInside.*'";
  RunResult r = RunProgram({"/usr/bin/dbus-run-session", "--", "/bin/sh", "-c", script}, "",
                           {"HOME=" + home.Path(), "XDG_DATA_HOME=" + home / "data", "XDG_RUNTIME_DIR=" + home.Path(),
                            "PICTARO_CONFIG_DIR=" + home / "config", std::string(kInside) + "=1", "PICTARO_KEYRING=1",
                            "DISPLAY="});
  if (r.ExitCode == 77) GTEST_SKIP() << "gnome-keyring-daemon cannot run here: " << r.Err;
  EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("[  PASSED  ] 1 test."), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("SKIPPED"), std::string::npos) << r.Out;
}

TEST(KeyringInside, PasswordLandsInTheKeyringAndNotInTheFile) {
  if (!std::getenv(kInside)) GTEST_SKIP() << "runs inside the keyring session of Keyring.PasswordsGoToTheKeyringWhenOneRuns";
  std::string profiles = StoreFileFor(ProfilesKey);
  TProfile p;
  p.HostName = "h";
  p.Password = "kr-secret-1";
  p.Save("Site");
  std::string text = ReadFile(profiles);
  EXPECT_NE(text.find("Password=@keyring"), std::string::npos) << text;
  EXPECT_EQ(UnscrambleText(TRegStore(ProfilesKey).ReadText("Site", "Password", "")), "") << "not scrambled in either";
  EXPECT_EQ(TPasswordVault::Lookup({profiles, "site", "Password"}).value_or("?"), "kr-secret-1");
  TProfile q;
  q.Load("SITE");
  EXPECT_EQ(q.Password, "kr-secret-1");
  EXPECT_FALSE(q.PasswordUnavailable);

  // A rename moves the item, a delete removes it.
  q.Save("Renamed", "Site");
  EXPECT_FALSE(TPasswordVault::Lookup({profiles, "site", "Password"}).has_value());
  EXPECT_EQ(TPasswordVault::Lookup({profiles, "renamed", "Password"}).value_or("?"), "kr-secret-1");

  // A firewall password kept only when "Save Password" is on.
  std::string firewalls = StoreFileFor(FirewallsKey);
  TFirewall f;
  f.SocksUserCode = "me";
  f.SocksPassword = "fw-secret";
  f.Save("kept");
  f.SavePassword = false;
  f.Save("asked");
  EXPECT_EQ(TPasswordVault::Lookup({firewalls, "kept", "SocksPassword"}).value_or("?"), "fw-secret");
  EXPECT_FALSE(TPasswordVault::Lookup({firewalls, "asked", "SocksPassword"}).has_value());
  for (const char* record : {"kept", "asked"})
    EXPECT_EQ(UnscrambleText(TRegStore(FirewallsKey).ReadText(record, "SocksPassword", "")), "") << record;

  // When the keyring cannot be reached later, the upload asks for the password.
  {
    ScopedEnv off("PICTARO_KEYRING", "0");
    TProfile r;
    r.Load("Renamed");
    EXPECT_TRUE(r.PasswordUnavailable);
    EXPECT_EQ(r.Password, "");
    RecordingObserver seen;
    ScriptedPrompter ask;
    ask.TextAnswers = {std::string("typed")};
    TUploadSession session(seen, ask);
    r.Port = "21";
    ASSERT_TRUE(session.Prepare(r, {}, {}));
    EXPECT_EQ(session.Transfer().Password, "typed");
    ASSERT_EQ(ask.Shown.size(), 1u);
    EXPECT_EQ(ask.Shown[0].Caption, "Server Password");
  }
  q.Delete("Renamed");
  EXPECT_FALSE(TPasswordVault::Lookup({profiles, "renamed", "Password"}).has_value());
}

TEST(Keyring, WithoutASecretServiceThePasswordIsScrambledIntoTheFile) {
  TempDir dir;
  ScopedEnv config("PICTARO_CONFIG_DIR", dir.Path().c_str());
  ScopedEnv keyring("PICTARO_KEYRING", nullptr);
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir / "no-bus").c_str());
  ScopedEnv display("DISPLAY", nullptr);
  TProfile p;
  p.Password = "file-secret";
  p.Save("site");
  std::string text = ReadFile(dir / "Profiles.ini");
  // Scrambled (with a random nonce, so compared after unscrambling).
  auto at = text.find("\nPassword=");
  ASSERT_NE(at, std::string::npos) << text;
  at += 10;
  EXPECT_EQ(UnscrambleText(text.substr(at, text.find('\n', at) - at)), "file-secret") << text;
  TProfile q;
  q.Load("site");
  EXPECT_EQ(q.Password, "file-secret");
  EXPECT_FALSE(q.PasswordUnavailable);
}

}  // namespace
}  // namespace pictaro::test
