/*
 * Maps the five presets onto sections of one settings file, with a fixed table giving each slot's
 * section name, command-line name, factory box and quality. LoadAllSettings reads every slot and
 * records in stored_ the field texts it saw. SaveAllSettings compares against those texts, so it
 * writes only fields edited here (or missing) over the file as it is now. stored_ is refreshed
 * only after a write succeeds.
 */
#include "core/settings/presets.h"

#include "base/ascii.h"
#include "core/platform/folders.h"
#include "core/prompter.h"
#include "core/settings/ini_access.h"
#include "core/settings/ini_update.h"

namespace pictaro {
namespace {

// Index i is slot i+1: index 3, "CD", is slot 4, with a factory box of 640x480 and quality 100.
constexpr std::array<TSlotInfo, 5> kSlots{{
    {"Website", "website", 450, 338, 80},
    {"Auction", "auction", 400, 300, 80},
    {"Email", "email", 350, 263, 80},
    {"CD", "cd", 640, 480, 100},
    {"Custom", "custom", 450, 338, 80},
}};

}  // namespace

const std::array<TSlotInfo, 5>& SlotTable() { return kSlots; }

TProfileSlot SlotByName(std::string_view name) {
  // Either name matches, in table order, so "WEBSITE", "website" and "Website" all give slot 1
  // through SlotAt(0).
  for (std::size_t i = 0; i < kSlots.size(); ++i)
    if (AsciiIEquals(name, kSlots[i].CliName) || AsciiIEquals(name, kSlots[i].SectionName)) return SlotAt(i);
  return TProfileSlot::None;
}

void LoadSettings(const IniFile& ini, TImgSettings& s, int defWidth, int defHeight, int defQuality) {
  // A fresh TImgSettings with the caller's box and quality supplies every field's factory value,
  // and the output folder defaults to the user's pictures folder.
  TImgSettings defaults;
  defaults.SectionName = s.SectionName;
  defaults.ImgWidth = defWidth;
  defaults.ImgHeight = defHeight;
  defaults.ImgQuality = defQuality;
  defaults.OutFolderName = UserPicturesFolder();
  const std::string& section = s.SectionName;
  for (const TSettingField& f : ImgSettingFields()) {
    // Fields that FieldNumber gives a number for are read as integers; the others are bool or
    // string members, chosen by the variant held in f.Member.
    if (const std::optional<int> factory = FieldNumber(defaults, f)) {
      int v = IniGetInteger(ini, section, f.Key, *factory);
      // A list index outside its list would select nothing sensible: factory value.
      if (f.Enumerated && (v < f.Min || v > f.Max)) v = *factory;
      SetFieldNumber(s, f, v);
    } else if (auto b = std::get_if<bool TImgSettings::*>(&f.Member)) {
      s.**b = IniGetBool(ini, section, f.Key, defaults.**b);
    } else {
      auto m = std::get<std::string TImgSettings::*>(f.Member);
      s.*m = IniGetString(ini, section, f.Key, defaults.*m);
    }
  }
}

void SaveSettings(IniFile& ini, TImgSettings& s, const std::string& lastDir) {
  // Every field is written, changed or not. The folder is replaced only afterwards, so the file
  // keeps the empty text.
  for (const TSettingField& f : ImgSettingFields()) ini.Set(s.SectionName, f.Key, FieldText(s, f));
  if (s.OutFolderName.empty()) s.OutFolderName = lastDir;
}

void TPresets::NoteStored(std::size_t slot) {
  std::vector<std::string> texts;
  // Texts are kept in ImgSettingFields order, so SaveAllSettings can compare entry k with field k.
  for (const TSettingField& f : ImgSettingFields()) texts.push_back(FieldText(Slots[slot], f));
  stored_[slot] = std::move(texts);
}

void TPresets::LoadAllSettings() {
  IniFile ini = LoadSettingsIni(IniPath);
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    Slots[i].SectionName = kSlots[i].SectionName;
    LoadSettings(ini, Slots[i], kSlots[i].Width, kSlots[i].Height, kSlots[i].Quality);
    NoteStored(i);
  }
}

bool TPresets::SaveAllSettings(std::string* error) {
  // Texts gathered inside the change are kept apart from stored_ until the write is known to have
  // succeeded.
  std::array<std::vector<std::string>, 5> written;
  bool ok = UpdateSettingsIni(
      IniPath,
      [&](IniFile& ini) {
        const auto& fields = ImgSettingFields();
        for (std::size_t i = 0; i < Slots.size(); ++i) {
          // Cleared first, so each slot's list holds exactly one text per field, in field order.
          written[i].clear();
          for (std::size_t k = 0; k < fields.size(); ++k) {
            const TSettingField& f = fields[k];
            std::string text = FieldText(Slots[i], f);
            written[i].push_back(text);
            bool changed = !stored_[i] || (*stored_[i])[k] != text;
            // Writes a field when it differs from what this process last saw, or when the section
            // lacks the key. Otherwise the file's current value stays. Example: stored Quality
            // "80", now "80", file "90": the file keeps 90.
            if (changed || !ini.Get(Slots[i].SectionName, f.Key)) ini.Set(Slots[i].SectionName, f.Key, text);
          }
        }
      },
      error);
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    // On failure stored_ keeps its old texts, so the next save writes the same edits again.
    if (ok) stored_[i] = std::move(written[i]);
    // As SaveSettings does: an empty output folder was written empty and
    // means the last folder from now on.
    if (Slots[i].OutFolderName.empty()) Slots[i].OutFolderName = LastDir;
  }
  return ok;
}

void TPresets::LoadLastDir() {
  LastDir = IniReadString(IniPath, "General", "LastDir", UserPicturesFolder());
}

bool TPresets::SaveLastDir() { return IniWriteString(IniPath, "General", "LastDir", LastDir); }

bool TPresets::RestoreDefaults(Prompter& prompter, std::string* error) {
  // Answering No returns false and touches neither the file nor the slots.
  if (!prompter.AskYesNo("Confirm Reset", "Do you wish to reset all the defaults except \"Custom Settings\"?",
                         PromptIcon::Question))
    return false;
  if (error) error->clear();
  IniFile ini;
  // Indexes 0..3 are Website, Auction, Email and CD; Custom, at index 4, stays in the file.
  if (!UpdateSettingsIni(
          IniPath, [](IniFile& file) { for (std::size_t i = 0; i < 4; ++i) file.EraseSection(kSlots[i].SectionName); },
          error, &ini)) {
    // After a failed write, the four sections are erased only from a fresh in-memory copy, so the
    // slots still show factory values while the file keeps its old ones.
    ini = LoadSettingsIni(IniPath);
    for (std::size_t i = 0; i < 4; ++i) ini.EraseSection(kSlots[i].SectionName);
  }
  // Only the four named presets are reloaded: unsaved edits of Custom stay,
  // as the question promises.
  for (std::size_t i = 0; i < 4; ++i) {
    Slots[i].SectionName = kSlots[i].SectionName;
    LoadSettings(ini, Slots[i], kSlots[i].Width, kSlots[i].Height, kSlots[i].Quality);
    // The reloaded texts become the baseline that the next SaveAllSettings compares against.
    NoteStored(i);
  }
  return true;
}

}  // namespace pictaro
