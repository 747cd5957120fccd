#pragma once
// The five conversion presets, the one in use and the folder the add-images
// dialog remembers, with their settings file.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/enum_member.h"
#include "core/settings/img_settings.h"

namespace pictaro {

class IniFile;
class Prompter;

// The presets; the numbers are stored ([General] LastPreset) and None is
// no preset chosen.
enum class TProfileSlot : int { None = 0, Website = 1, Auction = 2, Email = 3, CD = 4, Custom = 5 };
// True for one of the five presets: a settings file or a caller may hold any number.
constexpr bool IsPresetSlot(TProfileSlot slot) { return slot >= TProfileSlot::Website && slot <= TProfileSlot::Custom; }
// The place of a preset in SlotTable and TPresets::Slots, and back.
constexpr std::size_t SlotIndex(TProfileSlot slot) { return static_cast<std::size_t>(StoredNumber(slot) - 1); }
constexpr TProfileSlot SlotAt(std::size_t index) { return FromStoredNumber<TProfileSlot>(static_cast<int>(index) + 1); }

struct TSlotInfo {
  const char* SectionName;
  const char* CliName;
  int Width;
  int Height;
  int Quality;
};
// Factory box and quality per slot, in slot order (index 0 is slot 1).
const std::array<TSlotInfo, 5>& SlotTable();
// The slot of a preset name ("website" .. "custom", or a section name), ignoring case; None when unknown.
TProfileSlot SlotByName(std::string_view name);

// Reads a preset's stored fields from its section; missing or unusable
// values take the factory defaults (box and quality from the arguments).
void LoadSettings(const IniFile& ini, TImgSettings& s, int defWidth, int defHeight, int defQuality);
// Writes the stored fields into the preset's section. An empty OutFolderName
// is written empty and then replaced in memory by `lastDir`.
void SaveSettings(IniFile& ini, TImgSettings& s, const std::string& lastDir);

class TPresets {
 public:
  explicit TPresets(std::string iniPath) : IniPath(std::move(iniPath)) {}

  std::string IniPath;
  std::array<TImgSettings, 5> Slots;
  TProfileSlot ActiveSlot = TProfileSlot::None;
  std::string LastDir;

  void LoadAllSettings();
  // Writes the fields changed since they were loaded (or last saved), and
  // those the file lacks, into the file as it is now, under the settings
  // lock: a field another process changed meanwhile and this one did not
  // keeps the other process's value. False when the settings file could not
  // be written (the reason in `error`).
  bool SaveAllSettings(std::string* error = nullptr);
  TImgSettings& ActiveSettings() { return Slots[SlotIndex(ActiveSlot)]; }
  TImgSettings& Slot(TProfileSlot slot) { return Slots[SlotIndex(slot)]; }

  // LastDir := the pictures folder, then the stored [General] LastDir.
  void LoadLastDir();
  bool SaveLastDir();

  // Asks "Confirm Reset"; on Yes erases the four named sections and reloads
  // those four slots (Custom keeps its values in memory). True when the user
  // said Yes; a failed write of the file leaves its reason in `error`.
  bool RestoreDefaults(Prompter& prompter, std::string* error = nullptr);

 private:
  // Per slot, the field texts as last read from or written to the file;
  // empty for a slot never loaded (then every field is written).
  std::array<std::optional<std::vector<std::string>>, 5> stored_;
  void NoteStored(std::size_t slot);
};

}  // namespace pictaro
