/*
 * Reads and writes server profiles in a TRegStore opened on ProfilesKey, one section per profile
 * plus the unnamed section "" that holds CurrentServer and SkipUnchanged. Passwords go through
 * ReadPasswordField, WritePasswordField and ForgetPasswordField rather than plain text values.
 * Changes reach the file only through Flush, which can throw FileError; each function opens its
 * own store, so nothing is cached between calls. Load records the selection and then Read fills
 * the fields; Save and Delete write and flush in one call.
 */
#include "core/publish/profile.h"

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/publish/reg_store.h"
#include "core/publish/store_keys.h"
#include "core/publish/stored_password.h"
#include "core/settings/enum_member.h"

namespace pictaro {
namespace {

// The label under which the keyring item is stored carries the profile name, so items of different
// profiles can be told apart.
std::string KeyringLabel(const std::string& name) { return "Kestrelle Pictaro FTP server profile \"" + name + "\""; }

}  // namespace

void TProfile::Reset() { *this = TProfile(); }

void TProfile::Load(const std::string& name) {
  {
    TRegStore store(ProfilesKey);
    // The comparison is case-sensitive, so a name differing only in case is written again; an
    // unchanged selection causes no write at all.
    if (store.ReadText("", "CurrentServer", "") != name) {
      store.WriteText("", "CurrentServer", name);
      try {
        store.Flush();
      } catch (const FileError&) {
        // Remembering the selection is a convenience; the profile itself is
        // read all the same, and the next save reports the problem.
      }
    }
  }
  // Read runs even when flushing the selection failed.
  Read(name);
}

void TProfile::Read(const std::string& name) {
  ProfileName = name;
  TRegStore store(ProfilesKey);
  Username = store.ReadText(name, "Username", "");
  // PasswordUnavailable is set by ReadPasswordField when the password cannot be had; Save uses it
  // to avoid overwriting the stored value with an empty one.
  Password = ReadPasswordField(store, name, "Password", &PasswordUnavailable);
  HostName = store.ReadText(name, "HostName", "");
  HostDirName = store.ReadText(name, "HostDirName", "");
  Port = store.ReadText(name, "Port", "21");
  // Only a stored 1 means passive; 0, 2 or any other number give active mode.
  PassiveMode = store.ReadNumber(name, "PassiveMode", 1) == 1;
  Comment = store.ReadText(name, "Comment", "");
  Firewall = store.ReadText(name, "Firewall", "");
  Timeout = store.ReadNumber(name, "Timeout", 60);
  // A number outside the known protocols is kept as it is; IsKnownProtocol tells such values
  // apart.
  Protocol = FromStoredNumber<TFtpProtocol>(store.ReadNumber(name, "Protocol", StoredNumber(TFtpProtocol::Ftp)));
  TrustedFingerprint = store.ReadText(name, "TrustedFingerprint", "");
  KeyFile = store.ReadText(name, "KeyFile", "");
}

void TProfile::Save(const std::string& name, const std::string& replaces) {
  ProfileName = name;
  TRegStore store(ProfilesKey);
  // replaces != name is case-sensitive, so a case-only rename also takes this path.
  if (!replaces.empty() && replaces != name) {
    // A rename: the old record goes, and so does its keyring item. A rename
    // that only changes letter case also rewrites the section so the stored
    // name takes the new spelling.
    ForgetPasswordField(store, replaces, "Password");
    // The keyring item is forgotten before the old section is erased.
    store.EraseSection(replaces);
  }
  store.WriteText("", "CurrentServer", name);
  store.WriteText(name, "ItemName", name);
  store.WriteText(name, "Username", Username);
  // A stored password that could not be read (keyring away, value damaged)
  // and was not typed again stays as stored rather than becoming empty.
  bool keepStored = PasswordUnavailable && Password.empty() && (replaces.empty() || replaces == name);
  if (!keepStored) WritePasswordField(store, name, "Password", Password, KeyringLabel(name));
  store.WriteText(name, "HostName", HostName);
  store.WriteText(name, "HostDirName", HostDirName);
  store.WriteText(name, "Port", Port);
  store.WriteNumber(name, "PassiveMode", PassiveMode ? 1 : 0);
  store.WriteText(name, "Comment", Comment);
  store.WriteText(name, "Firewall", Firewall);
  store.WriteNumber(name, "Timeout", Timeout);
  store.WriteNumber(name, "Protocol", StoredNumber(Protocol));
  store.WriteText(name, "TrustedFingerprint", TrustedFingerprint);
  store.WriteText(name, "KeyFile", KeyFile);
  // If Flush throws, PasswordUnavailable stays set and the fields in memory are kept.
  store.Flush();
  PasswordUnavailable = false;
}

void TProfile::Delete(const std::string& name) {
  TRegStore store(ProfilesKey);
  ForgetPasswordField(store, name, "Password");
  store.EraseSection(name);
  store.Flush();
  // Reset only after a successful flush; a FileError leaves the fields as they were.
  Reset();
}

void StoreTrustedFingerprint(const std::string& name, const std::string& fingerprint) {
  TRegStore store(ProfilesKey);
  // A missing profile causes no write, so no record holding only a fingerprint is created.
  if (!store.SectionExists(name)) return;
  store.WriteText(name, "TrustedFingerprint", fingerprint);
  store.Flush();
}

int LoadProfilesIntoStringList(std::vector<std::string>& list) {
  TRegStore store(ProfilesKey);
  store.ListSections(list);
  std::string current = store.ReadText("", "CurrentServer", "");
  for (std::size_t i = 0; i < list.size(); ++i)
    if (AsciiIEquals(list[i], current)) return static_cast<int>(i);
  return -1;
}

std::string CurrentServerName() { return TRegStore(ProfilesKey).ReadText("", "CurrentServer", ""); }

bool StoredSkipUnchanged() { return TRegStore(ProfilesKey).ReadNumber("", "SkipUnchanged", 0) == 1; }

void StoreSkipUnchanged(bool on) {
  TRegStore store(ProfilesKey);
  // The value is read through a second store; an equal value returns before any write or flush.
  if (StoredSkipUnchanged() == on) return;
  store.WriteNumber("", "SkipUnchanged", on ? 1 : 0);
  store.Flush();
}

bool ProfileExists(const std::string& name) { return TRegStore(ProfilesKey).SectionExists(name); }

std::string FindProfileName(const std::string& name) {
  std::vector<std::string> list;
  LoadProfilesIntoStringList(list);
  for (const auto& n : list)
    if (AsciiIEquals(n, name)) return n;
  return {};
}

}  // namespace pictaro
