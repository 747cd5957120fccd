#pragma once
// The settings of a thumbnail gallery: page and image options in
// "thumbnail.dat" (INI sections STEP1 and STEP2), the page heading and
// comment in the text files "heading.dat" and "comment.dat" (one memo line
// per file line). A missing file or key gives its default; nothing is
// reported. Booleans are stored as 1 and 0 and read as true only for 1;
// colours as 0x00BBGGRR integers, the two table colours as -1 for "None".
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/settings/enum_member.h"
#include "core/settings/value_names.h"

namespace pictaro {

// The "None" of the table border and table background colours.
inline constexpr int kColorNone = -1;

// The enumerated settings; the numbers are what thumbnail.dat stores and
// the indexes of the wizard's lists.
enum class TGalleryExtension : int { Html = 0, Htm = 1 };
// How the Classic page table sits on the page (Align).
enum class TGalleryAlign : int { Default = 0, Center = 1, FullWidth = 2 };
// The align attribute of the Classic thumbnails (ImageAlign): none, or the
// value of the same name.
enum class TGalleryImageAlign : int {
  Default = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Bottom = 4,
  Middle = 5,
  AbsMiddle = 6,
  TextTop = 7,
  Baseline = 8,
  AbsBottom = 9,
};
// WebP comes after the two first formats so stored numbers keep their meaning.
enum class TGalleryFormat : int { Gif = 0, Jpeg = 1, Webp = 2 };
// Classic: the table pages of the first versions, byte for byte. Modern:
// HTML5 pages with a responsive grid, photo pages and an overlay viewer.
enum class TGalleryPageStyle : int { Classic = 0, Modern = 1 };

struct GallerySettings {
  // STEP1
  std::string PageNamePrefix = "pictures";
  TGalleryExtension Extension = TGalleryExtension::Html;
  int TableCols = 5;
  int TableRows = 5;
  int TableBorder = 0;
  int BackgroundColor = kColorNone;
  int BorderColor = kColorNone;
  TGalleryAlign Align = TGalleryAlign::Center;
  int CellPadding = 0;
  int Width = 100;
  TGalleryImageAlign ImageAlign = TGalleryImageAlign::Default;
  bool Lowercase = true;
  bool FileName = false;
  bool FileSize = false;
  bool FileDim = false;
  std::string Target = "_self";
  bool Thumbnail = true;
  bool SmallerOrg = true;
  int OrgWidth = 640;
  std::string Homepage = "http://www.";
  TGalleryFormat Format = TGalleryFormat::Gif;
  // Thumbnails and smaller copies of camera photos are turned upright by
  // their Exif orientation.
  bool ImgAutoRotate = true;
  // JPEGs are decoded at the smallest DCT scale (1/2, 1/4, 1/8) that still
  // covers the box instead of in full before the Bell resampling.
  bool FastResize = false;
  // The member values are those of a stored file without the key, so a
  // gallery made again from old settings keeps its pages; a new settings
  // file starts Modern (see FactoryGallerySettings).
  TGalleryPageStyle PageStyle = TGalleryPageStyle::Classic;
  // Modern: a line of capture date, camera, lens and exposure per picture.
  bool ShowPhotoData = false;
  // STEP2
  std::string PageTitle = "My Pictures";
  std::string OutputFolder;
  bool Launch = true;
  bool DontUnderline = false;
  bool Hover = false;
  int PageBackground = 0xFFFFFF;  // white
  int PageText = 0x000000;        // black
  int PageLink = 0xFF0000;        // blue
  int PageVLink = 0xFF00FF;       // fuchsia
  int PageALink = 0x0000FF;       // red
  std::string PageFontName = "Tahoma";
  int PageFontSize = 10;
  // heading.dat and comment.dat: lines separated by "\n"
  std::string Heading = "My Pictures";
  std::string Comment = "This is a comment that might describe the images.";

  friend bool operator==(const GallerySettings&, const GallerySettings&) = default;
};

// The longest page name prefix and website address the wizard accepts.
inline constexpr int kGalleryTextMaxLength = 200;

// The texts of the wizard's lists.
std::span<const char* const> GalleryExtensionItems();   // ".html", ".htm"
std::span<const char* const> GalleryAlignItems();       // "Default", "Center", "100%"
std::span<const char* const> GalleryImageAlignItems();  // "Default", "left", ... "absbottom"
std::span<const char* const> GalleryFormatItems();      // ".gif", ".jpg", ".webp"
std::span<const char* const> GalleryTargetItems();      // "_self", "_top", "_blank", "_parent"
std::span<const char* const> GalleryPageStyleItems();   // "Classic", "Modern"

// The settings of a first use (no settings file yet): Modern pages with
// JPEG pictures, 200-pixel thumbnails and 1000-pixel display copies.
GallerySettings FactoryGallerySettings();

// The format the pictures are written in: Modern pages take no GIF (JPEG
// instead), Classic pages take the stored format.
TGalleryFormat PictureFormat(const GallerySettings& s);
// The quality of JPEG and WebP pictures: 80 for Classic, 82 for Modern.
int PictureQuality(const GallerySettings& s);

// The chosen page extension (".html" or ".htm") and thumbnail extension
// (".gif", ".jpg" or ".webp"; under Modern ".jpg" also when WebP is chosen,
// the WebP pictures being offered beside the JPEG ones).
std::string PageExtension(const GallerySettings& s);
std::string ThumbnailExtension(const GallerySettings& s);

// One stored key of thumbnail.dat.
struct TGalleryField {
  enum Kind {
    kInt,       // a spin box: a stored value outside [Min, Max] is moved to the nearest end
    kEnum,      // a list index: a stored value outside [Min, Max] reads as the default
    kColor,     // 0..0xFFFFFF, anything else reads as the default
    kColorOrNone,  // as kColor, or -1 for "None"
    kBool,
    kText,      // read as stored (an empty value stays empty); Max > 0 limits the length in characters
  };
  const char* Section;
  const char* Key;
  // kEnum fields are enum class members, reached through their stored number.
  std::variant<int GallerySettings::*, bool GallerySettings::*, std::string GallerySettings::*,
               TEnumMemberOf<GallerySettings>>
      Member;
  Kind What = kInt;
  int Min = 0;
  int Max = 0;
  std::span<const TValueName> Names = {};  // kEnum: the names of the list's values
};

// Every key of thumbnail.dat in storage order.
std::span<const TGalleryField> GalleryFields();
// The field of a key (ignoring case), or null.
const TGalleryField* FindGalleryField(std::string_view key);
// The field's value as stored (integers in decimal, booleans as 1/0).
std::string GalleryFieldText(const GallerySettings& s, const TGalleryField& f);
// What the value means for lists and colours ("modern - ...", "#FFFFFF");
// empty for the others.
std::string GalleryFieldMeaning(const GallerySettings& s, const TGalleryField& f);
// The values a field takes, for help texts: "classic (0), modern (1)" for a
// list, "#RRGGBB", "#RRGGBB or none", "0 or 1", "1..200", "text".
std::string GalleryFieldValuesText(const TGalleryField& f);
// Sets a field from text after checking it; on failure returns a message
// naming the key and the allowed values, and changes nothing. Lists take a
// value's name (any case) or its number; flags 0/1, yes/no, true/false,
// on/off; colours "#RRGGBB" or an integer (0x00BBGGRR, decimal, "0x" or "$"
// hex); the table colours also take "none".
std::string SetGalleryFieldFromText(GallerySettings& s, const TGalleryField& f, std::string_view text);

// Where the three files are.
struct TGalleryFiles {
  std::string Settings;  // thumbnail.dat
  std::string Heading;   // heading.dat
  std::string Comment;   // comment.dat
};
// The three files in the settings folder.
TGalleryFiles DefaultGalleryFiles();

// Every setting from its file or its default; `defaultOutputFolder` is the
// output folder when none is stored.
GallerySettings LoadGallerySettings(const TGalleryFiles& files, const std::string& defaultOutputFolder);
// Writes every key and both text files, each file atomically (the settings
// file under the settings lock, on the file as it is then). With `loaded`
// (the settings as read when the editing began), only the keys and text
// files that differ from it are written, and keys the file lacks, so that
// what another process stored meanwhile stays. False when a file could not
// be written; `error` then names it and the reason (the other files are
// still written).
bool SaveGallerySettings(const TGalleryFiles& files, const GallerySettings& s, std::string* error = nullptr,
                         const GallerySettings* loaded = nullptr);

}  // namespace pictaro
