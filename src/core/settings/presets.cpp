#include "core/settings/presets.h"

#include "base/ascii.h"
#include "core/platform/folders.h"
#include "core/prompter.h"
#include "core/settings/ini_access.h"
#include "core/util/ensure_folder.h"

namespace pictaro {
namespace {

constexpr std::array<TSlotInfo, 5> kSlots{{
    {"Website", "website", 450, 338, 80},
    {"Auction", "auction", 400, 300, 80},
    {"Email", "email", 350, 263, 80},
    {"CD", "cd", 640, 480, 100},
    {"Custom", "custom", 450, 338, 80},
}};

}  // namespace

const std::array<TSlotInfo, 5>& SlotTable() { return kSlots; }

int SlotByName(std::string_view name) {
  for (std::size_t i = 0; i < kSlots.size(); ++i)
    if (AsciiIEquals(name, kSlots[i].CliName) || AsciiIEquals(name, kSlots[i].SectionName))
      return static_cast<int>(i) + 1;
  return psNone;
}

void LoadSettings(const IniFile& ini, TImgSettings& s, int defWidth, int defHeight, int defQuality) {
  TImgSettings defaults;
  defaults.SectionName = s.SectionName;
  defaults.ImgWidth = defWidth;
  defaults.ImgHeight = defHeight;
  defaults.ImgQuality = defQuality;
  defaults.OutFolderName = UserPicturesFolder();
  const std::string& section = s.SectionName;
  for (const TSettingField& f : ImgSettingFields()) {
    if (auto p = std::get_if<int TImgSettings::*>(&f.Member)) {
      int v = IniGetInteger(ini, section, f.Key, defaults.**p);
      // A list index outside its list would select nothing sensible: factory value.
      if (f.Enumerated && (v < f.Min || v > f.Max)) v = defaults.**p;
      s.**p = v;
    } else if (auto b = std::get_if<bool TImgSettings::*>(&f.Member)) {
      s.**b = IniGetBool(ini, section, f.Key, defaults.**b);
    } else {
      auto m = std::get<std::string TImgSettings::*>(f.Member);
      s.*m = IniGetString(ini, section, f.Key, defaults.*m);
    }
  }
}

void SaveSettings(IniFile& ini, TImgSettings& s, const std::string& lastDir) {
  for (const TSettingField& f : ImgSettingFields()) ini.Set(s.SectionName, f.Key, FieldText(s, f));
  if (s.OutFolderName.empty()) s.OutFolderName = lastDir;
}

void TPresets::LoadAllSettings() {
  IniFile ini = IniFile::Load(IniPath);
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    Slots[i].SectionName = kSlots[i].SectionName;
    LoadSettings(ini, Slots[i], kSlots[i].Width, kSlots[i].Height, kSlots[i].Quality);
  }
}

bool TPresets::SaveAllSettings(std::string* error) {
  EnsureParentFolder(IniPath);
  IniFile ini = IniFile::Load(IniPath);
  for (auto& s : Slots) SaveSettings(ini, s, LastDir);
  return ini.Save(IniPath, error);
}

void TPresets::LoadLastDir() {
  LastDir = IniReadString(IniPath, "General", "LastDir", UserPicturesFolder());
}

bool TPresets::SaveLastDir() { return IniWriteString(IniPath, "General", "LastDir", LastDir); }

bool TPresets::RestoreDefaults(Prompter& prompter, std::string* error) {
  if (!prompter.AskYesNo("Confirm Reset", "Do you wish to reset all the defaults except \"Custom Settings\"?",
                         PromptIcon::Question))
    return false;
  IniFile ini = IniFile::Load(IniPath);
  for (std::size_t i = 0; i < 4; ++i) ini.EraseSection(kSlots[i].SectionName);
  if (error) error->clear();
  ini.Save(IniPath, error);
  // Only the four named presets are reloaded: unsaved edits of Custom stay,
  // as the question promises.
  for (std::size_t i = 0; i < 4; ++i) {
    Slots[i].SectionName = kSlots[i].SectionName;
    LoadSettings(ini, Slots[i], kSlots[i].Width, kSlots[i].Height, kSlots[i].Quality);
  }
  return true;
}

}  // namespace pictaro
