/*
 * Builds the texts that describe a preset. PresetSummary lists its settings, and
 * ConfirmationSummary adds the file count, the renaming with an example name, the case, the folder
 * and the overwrite rule, then the closing line. The overload that takes sources also warns when
 * RunRefusal gives a reason and when PlanBatch finds files that would replace another picture of
 * the batch. Each line builder reads only the settings. The example name uses MakeSuffix with a
 * fresh letter state sized to the file count, so its padding matches a run. Lines are joined with
 * CRLF.
 */
#include "core/batch/summary.h"

#include <vector>

#include "core/batch/batch_plan.h"
#include "core/batch/naming.h"
#include "core/util/name_checks.h"
#include "core/util/text_tokens.h"

namespace pictaro {
namespace {

std::string FormatItem(TImgFormat format) {
  // An unlisted format gives an empty item rather than an out-of-range lookup.
  return IsListed(format) ? OutputFormatItems()[static_cast<std::size_t>(format)] : "";
}

std::string ColorLine(const TImgSettings& s) {
  switch (s.ImgColors) {
    case TColorDepth::Same: return "Colors: NO CHANGE";
    case TColorDepth::Bits24: return "Colors: 16.7 million colors (24 bit)";
    case TColorDepth::Colors256: return "Colors: 256 colors (8 bit)";
    case TColorDepth::Colors16: return "Colors: 16 colors (4 bit)";
    case TColorDepth::BwDither: return "Colors: 2 colors (1 bit - Ordered)";
    case TColorDepth::BwThreshold: return "Colors: 2 colors (1 bit - Threshold)";
    case TColorDepth::Custom: return "Colors: " + std::to_string(s.ImgCustomColors);
  }
  // A value outside the list gives no colour text.
  return {};
}

// The box the run will use, so the text never promises a size the run does
// not make: the fixed boxes show their own size, only Custom the stored one.
std::string SizeLine(const TImgSettings& s) {
  // The checks run in order: None first, then the three custom modes for one edge or a percentage,
  // then a custom box or unlisted value showing the stored width and height, then the fixed box.
  if (s.ImgResize == TImgResize::None) return "Size: NO CHANGE";
  if (s.ImgResize == TImgResize::Custom && s.ImgResizeBy == TImgResizeBy::Width)
    return "Size: " + std::to_string(s.ImgWidth) + " wide";
  if (s.ImgResize == TImgResize::Custom && s.ImgResizeBy == TImgResizeBy::Height)
    return "Size: " + std::to_string(s.ImgHeight) + " high";
  if (s.ImgResize == TImgResize::Custom && s.ImgResizeBy == TImgResizeBy::Percent)
    return "Size: " + std::to_string(s.ImgPercent) + "%";
  if (s.ImgResize == TImgResize::Custom || !IsListed(s.ImgResize))
    return "Size: " + std::to_string(s.ImgWidth) + "x" + std::to_string(s.ImgHeight);
  TBox box = TargetBox(s);
  return "Size: " + std::to_string(box.Width) + "x" + std::to_string(box.Height);
}

std::string QualityLine(const TImgSettings& s) {
  // JPEG shows the stored quality as it is; WebP and AVIF show FormatQuality's value, where 100 or
  // more means lossless.
  if (s.ImgFormat == TImgFormat::Jpeg) return "Quality: " + std::to_string(s.ImgQuality) + "%";
  if (s.ImgFormat == TImgFormat::Webp || s.ImgFormat == TImgFormat::Avif) {
    const int q = FormatQuality(s, s.ImgFormat);
    return "Quality: " + std::to_string(q) + (q >= 100 ? "% (lossless)" : "%");
  }
  return {};
}

// Lines for the later options, shown only when they differ from their
// defaults, so a preset at its defaults reads exactly as it always has.
std::vector<std::string> OptionLines(const TImgSettings& s) {
  std::vector<std::string> lines;
  if (!s.ImgAutoRotate) lines.push_back("Camera Orientation: Kept as Stored");
  if (s.KeepMetadata == TMetadataRule::Strip) lines.push_back("Metadata: Removed");
  if (s.KeepMetadata == TMetadataRule::NoGps) lines.push_back("Metadata: Kept Without GPS Position");
  // These formats have no place for Exif, XMP or IPTC.
  if (s.KeepMetadata != TMetadataRule::Strip &&
      (s.ImgFormat == TImgFormat::Gif || s.ImgFormat == TImgFormat::Bmp || s.ImgFormat == TImgFormat::Pcx)) {
    // The format named here follows the same test as the condition above.
    const char* name = s.ImgFormat == TImgFormat::Gif ? "GIF" : s.ImgFormat == TImgFormat::Bmp ? "BMP" : "PCX";
    lines.push_back(std::string("Metadata: Not Kept (") + name + " files cannot hold Exif, XMP or IPTC)");
  }
  if (s.FastResize) lines.push_back("Resizing: Fast (JPEG scaled while decoding)");
  if (s.ColorProfile == TColorProfileRule::KeepOriginal) lines.push_back("Color Profile: Original Kept");
  if (s.ColorProfile == TColorProfileRule::Ignore) lines.push_back("Color Profile: Ignored");
  if (s.ImgFilter != TImgFilter::Bell && IsListed(s.ImgFilter))
    lines.push_back(std::string("Resampling Filter: ") + ImgFilterItems()[static_cast<std::size_t>(s.ImgFilter)]);
  return lines;
}

std::string FolderLine(const TImgSettings& s) {
  return s.OutFolderSame ? "Output Folder: Same as Original Folder" : "Output Folder: " + s.OutFolderName;
}

std::string ExampleLine(const TImgSettings& s, const std::tm& today, int fileCount) {
  TLetterState letters;
  // A fresh state for each example starts letters at "_a" and pads numbers as a run of fileCount
  // files would: 150 files with a 2-digit kind give "_001", "_002".
  letters.BatchSize = fileCount > 0 ? static_cast<std::size_t>(fileCount) : 0;
  const std::string ext = ExampleExtension(s.ImgFormat);
  // The example uses the template text as written; its tokens are not expanded.
  auto name = [&](int n) { return s.OutFileName + MakeSuffix(s.OutSuffix, n, letters, today) + ext; };
  if (s.OutSuffix == TSuffixKind::Letters) {
    // first is computed before name(2) so that the letter state advances in counting order.
    std::string first = name(1);
    return "Example rename: " + first + ", " + name(2) + ", etc.";
  }
  // Number and date kinds end with ", " and no "etc."; an unlisted kind gives no example line.
  if (static_cast<std::size_t>(s.OutSuffix) < SuffixItems().size()) {
    std::string first = name(1);
    return "Example rename: " + first + ", " + name(2) + ", ";
  }
  return {};
}

}  // namespace

std::string ExampleExtension(TImgFormat format) {
  // Keeps the format item's text before its first space, then, if that text holds '*', only what
  // follows the '*'.
  std::string text = TextBefore(FormatItem(format), " ");
  if (text.find('*') != std::string::npos) text = TextAfter(text, '*');
  return text;
}

std::string PresetSummary(const TImgSettings& s) {
  // Every line is followed by a blank line.
  std::string out = "Convert Using the following settings:\r\n\r\n";
  out += SizeLine(s) + "\r\n\r\n";
  out += "Format: " + FormatItem(s.ImgFormat) + "\r\n\r\n";
  out += ColorLine(s) + "\r\n\r\n";
  if (std::string q = QualityLine(s); !q.empty()) out += q + "\r\n\r\n";
  for (const auto& line : OptionLines(s)) out += line + "\r\n\r\n";
  out += FolderLine(s);
  return out;
}

namespace {

std::string SummaryBody(const TImgSettings& s, int fileCount, const std::tm& today) {
  // One file reads in the singular; any other count, zero included, reads in the plural.
  std::string out = fileCount == 1 ? "The 1 image you have selected will be converted using the following settings:\r\n\r\n"
                                   : "The " + std::to_string(fileCount) +
                                         " images you have selected will be converted using the following settings:\r\n\r\n";
  out += SizeLine(s) + "\r\n\r\n";
  if (s.ImgFormat == TImgFormat::Same) out += "Format: Same as Original File\r\n\r\n";
  else out += "Format: " + FormatItem(s.ImgFormat) + "\r\n";
  if (std::string q = QualityLine(s); !q.empty()) out += q + "\r\n";
  out += ColorLine(s) + "\r\n\r\n";
  // The option group and its trailing blank line appear only when some option differs from its
  // default.
  if (auto options = OptionLines(s); !options.empty()) {
    for (const auto& line : options) out += line + "\r\n";
    out += "\r\n";
  }
  if (s.OutRename) {
    auto suffixes = SuffixItems();
    const auto kind = static_cast<std::size_t>(s.OutSuffix);  // negative numbers wrap past the list
    std::string item = kind < suffixes.size() ? suffixes[kind] : "";
    out += "Renaming: Custom, \"" + s.OutFileName + "\" + " + item + "\r\n";
    out += ExampleLine(s, today, fileCount);
    out += "\r\n";
  } else {
    out += "Renaming: None\r\n";
  }
  switch (s.OutCase) {
    case TFileCase::Same: out += "Filename Case: Same (No Change)\r\n\r\n"; break;
    case TFileCase::Lower: out += "Filename Case: Lowercase\r\n\r\n"; break;
    case TFileCase::Upper: out += "Filename Case: Uppercase\r\n\r\n"; break;
    // An unlisted case value adds no line, and the same holds for the overwrite rule below.
    default: break;
  }
  out += FolderLine(s) + "\r\n\r\n";
  switch (s.OutOverwrite) {
    case TOverwrite::Skip: out += "If File Exists: Skip, Do not Overwrite\r\n"; break;
    case TOverwrite::Replace: out += "If File Exists: Overwrite\r\n"; break;
    case TOverwrite::ReplaceUnlessSource: out += "If File Exists: Overwrite Unless Original\r\n"; break;
    case TOverwrite::KeepBoth: out += "If File Exists: Keep Both (Next Free Number)\r\n"; break;
    default: break;
  }
  return out;
}

// Starts with a line break so that it stands apart from the last line above it.
const char* const kClosingLine = "\r\nClick Finish to process the file(s).";

// The files the run will refuse because they would replace another picture
// of the batch, the first few by name.
std::string ClashWarning(const TBatchPlan& plan) {
  if (plan.ClashCount == 0) return {};
  std::string out = plan.ClashCount == 1
                        ? "\r\nWARNING: 1 file would replace another picture of this batch; it will not be written:\r\n"
                        : "\r\nWARNING: " + std::to_string(plan.ClashCount) +
                              " files would replace other pictures of this batch; they will not be written:\r\n";
  constexpr int kShown = 5;
  int shown = 0;
  // Lists the first five clashing files in list order as source name -> target name; with 8
  // clashes, five are listed and "and 3 more" follows.
  for (std::size_t i = 0; i < plan.Jobs.size() && shown < kShown; ++i) {
    if (plan.Clashes[i].empty()) continue;
    out += "  " + plan.Jobs[i].Name + " -> " + ExtractFileName(plan.Jobs[i].Target) + "\r\n";
    ++shown;
  }
  if (plan.ClashCount > kShown) out += "  and " + std::to_string(plan.ClashCount - kShown) + " more\r\n";
  return out;
}

}  // namespace

std::string ConfirmationSummary(const TImgSettings& s, int fileCount, const std::tm& today) {
  return SummaryBody(s, fileCount, today) + kClosingLine;
}

std::string ConfirmationSummary(const TImgSettings& s, int fileCount) {
  return ConfirmationSummary(s, fileCount, LocalToday());
}

std::string ConfirmationSummary(const TImgSettings& s, const std::vector<std::string>& sources, const std::tm& today) {
  std::string out = SummaryBody(s, static_cast<int>(sources.size()), today);
  // A refusal reason is shown as a warning; the clash list follows in any case.
  if (std::string refusal = RunRefusal(s); !refusal.empty())
    out += "\r\nWARNING: the run will not start: " + refusal + "\r\n";
  // The plan uses the same today as the example name, so dated target names in the warning match
  // it.
  out += ClashWarning(PlanBatch(s, sources, today));
  return out + kClosingLine;
}

std::string ConfirmationSummary(const TImgSettings& s, const std::vector<std::string>& sources) {
  return ConfirmationSummary(s, sources, LocalToday());
}

}  // namespace pictaro
