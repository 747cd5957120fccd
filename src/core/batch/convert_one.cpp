#include "core/batch/convert_one.h"

#include <new>

#include "base/file_error.h"
#include "core/batch/engine_modes.h"
#include "core/batch/memory_budget.h"
#include "core/batch/resize_decision.h"
#include "core/batch/watermark.h"
#include "core/work_observer.h"
#include "imaging/color_profile.h"
#include "imaging/exif.h"
#include "imaging/metadata.h"
#include "imaging/orient.h"
#include "imaging/resample.h"

namespace pictaro {
namespace {

void ApplyColorDepth(TImageProc& proc, const TImgSettings& s) {
  switch (s.ImgColors) {
    case TColorDepth::Same: break;
    case TColorDepth::Bits24: proc.ConvertTo24Bit(); break;
    case TColorDepth::Colors256: proc.ConvertTo(256, false); break;
    case TColorDepth::Colors16: proc.ConvertTo(16, false); break;
    case TColorDepth::BwDither: proc.ConvertToBWOrdered(); break;
    case TColorDepth::BwThreshold: proc.ConvertToBWThreshold(-1); break;
    case TColorDepth::Custom: proc.ConvertTo(s.ImgCustomColors, false); break;
    default: break;  // a number outside the list: no change
  }
}

// The application markers a JPEG output carries over from its source, and
// the Exif, XMP and IPTC blocks every output that can hold them gets: all,
// all but the position, or none; matched to the picture as written.
void FilterMetadata(TImageComponent& work, TMetadataRule rule, bool upright) {
  TFormatParams& params = work.FormatParams();
  if (rule == TMetadataRule::Strip) params.JpegMarkers.clear();
  TMetadataEdit edit;
  edit.Keep = MetadataKeep(rule);
  edit.Upright = upright;
  edit.Width = work.Bitmap().Width();
  edit.Height = work.Bitmap().Height();
  EditPictureMetadata(params.Metadata, edit);
}

void Save(TImageComponent& work, const TImgSettings& s, const std::string& path) {
  // With automatic turning the picture is written as it is meant to be
  // seen, so every orientation the metadata gives becomes 1.
  FilterMetadata(work, s.KeepMetadata, s.ImgAutoRotate);
  work.FormatParams().WebpQuality = s.WebpQuality;
  work.FormatParams().AvifQuality = s.AvifQuality;
  switch (s.ImgFormat) {
    case TImgFormat::Bmp: work.SaveToFileBMP(path); break;
    case TImgFormat::Jpeg:
      work.FormatParams().JpegQuality = EffectiveQuality(s);
      work.SaveToFileJpeg(path);
      break;
    case TImgFormat::Gif: work.SaveToFileGIF(path); break;
    case TImgFormat::Pcx: work.SaveToFilePCX(path); break;
    case TImgFormat::Png: work.SaveToFilePNG(path); break;
    case TImgFormat::Tiff: work.SaveToFileTIFF(path); break;
    case TImgFormat::Webp: work.SaveToFileWebp(path); break;
    case TImgFormat::Avif: work.SaveToFileAvif(path); break;
    case TImgFormat::Same:  // the source's format, by the target's extension
    default: work.SaveToFile(path); break;
  }
}

// The orientation automatic turning would apply, if any.
std::optional<int> TurnOf(const TFormatParams& params, const TImgSettings& s) {
  if (!s.ImgAutoRotate) return std::nullopt;
  return ExifOrientation(params.Metadata.Exif);
}

// The size the preset gives a picture decoded at w x h. A JPEG file decoded
// at a reduced scale gets the size its full picture would get, so the fast
// path only changes pixels, never the size (`turned`: the picture has been
// given a quarter turn since it was decoded).
std::optional<TSize> TargetFor(const TFormatParams& params, int w, int h, const TImgSettings& s, bool turned) {
  if (params.JpegScaleUsed > 1 && params.JpegFullWidth > 0 && params.JpegFullHeight > 0) {
    w = turned ? params.JpegFullHeight : params.JpegFullWidth;
    h = turned ? params.JpegFullWidth : params.JpegFullHeight;
  }
  return ResizeTargetFor(s, w, h);
}

// How a picture of w x h decoded with `params` streams into the resampler:
// the preset's size, with the mirrors of orientations 2, 3 and 4 applied to
// the rows on their way (a mirror before resampling, as the whole-picture
// path turns before it resizes). Quarter turns make the resampler's rows
// out of the source's columns: those pictures are decoded whole.
std::optional<TStreamPlan> StreamPlanFor(const TFormatParams& params, int w, int h, const TImgSettings& s) {
  const int turn = TurnOf(params, s).value_or(1);
  if (turn >= 5 && turn <= 8) return std::nullopt;
  const std::optional<TSize> size = TargetFor(params, w, h, s, false);
  if (!size) return std::nullopt;
  TStreamPlan plan;
  plan.Width = size->Width;
  plan.Height = size->Height;
  plan.MirrorX = turn == 2 || turn == 3;
  plan.MirrorY = turn == 3 || turn == 4;
  return plan;
}

void Reach(const TConvertContext& ctx, TFileStage stage) {
  if (ctx.OnStage) ctx.OnStage(stage);
}

// Loads the source, resampled on the way when the sink takes it. True when
// the picture is already at the preset's size and turned upright.
bool Load(const TFileJob& job, const TImgSettings& s, TConvertContext& ctx) {
  TImageComponent& work = ctx.Work;
  ctx.Streamed = false;
  if (!ctx.StreamDecode || TargetBox(s).Width == -1) {
    work.LoadFromFile(job.Source);
    return false;
  }
  std::optional<int> planned;
  TResampleSink sink(ResampleFilterOf(s), [&](const TFormatParams& params, int w, int h) {
    planned = TurnOf(params, s);
    return StreamPlanFor(params, w, h, s);
  });
  const TFormatParams start = work.FormatParams();
  work.LoadFromFile(job.Source, &sink);
  if (!sink.Taken() || work.Aborting()) return false;
  std::vector<std::uint8_t>& exif = work.FormatParams().Metadata.Exif;
  const std::optional<int> turn = TurnOf(work.FormatParams(), s);
  if (turn != planned) {
    // An orientation that came after the pixels: the picture is read again whole.
    work.Bitmap().Clear();
    work.Alpha() = TAlphaMask{};
    work.FormatParams() = start;
    work.LoadFromFile(job.Source);
    return false;
  }
  if (turn && *turn != 1) SetExifOrientation(exif, 1);
  ctx.Streamed = true;
  return true;
}

}  // namespace

void PrepareLoad(TFormatParams& params, const TImgSettings& s) {
  const TBox box = TargetBox(s);
  // Without a change of size every pixel is converted anyway, and doing it
  // as the rows are decoded saves a pass over the picture; with one, the
  // conversion waits for the smaller picture.
  params.SrgbWhileDecoding = ColorProfileMode(s.ColorProfile) == TColorProfileMode::ConvertToSrgb && box.Width == -1;
  if (s.FastResize && box.Width > 0 && (s.ImgResize != TImgResize::Custom || s.ImgResizeBy == TImgResizeBy::Box)) {
    // libjpeg decodes at the smallest of 1/2, 1/4 and 1/8 that still covers
    // the picture's size in the box, so most of its pixels are never made;
    // the preset's filter then does the rest. A picture fitted keeping its
    // proportions needs one edge to cover the box, a stretched one both.
    // (One edge or a percentage has no box to compare with: those decode at
    // full size.)
    params.JpegScale = 0;
    params.Width = box.Width;
    params.Height = box.Height;
    params.JpegScaleEitherEdge = s.ImgAspect;
  }
}

TCodecStatus ProcessImage(const TFileJob& job, const TImgSettings& s, TConvertContext& ctx, TWorkObserver& events,
                          bool statusLines) {
  TImageComponent& work = ctx.Work;
  Reach(ctx, TFileStage::Load);
  if (statusLines) events.Status("Loading Image: " + job.Folder + job.Name);
  // The previous picture goes before the next is decoded.
  work.Bitmap().Clear();
  work.Alpha() = TAlphaMask{};
  if (ctx.MemoryBudget > 0)
    if (std::uint64_t need = EstimateWorkingMemory(job, s); need > ctx.MemoryBudget)
      return {TReadError::OutOfMemory, OverBudgetReason(job.Source, need, ctx.MemoryBudget)};
  // Every file starts from the creation defaults, so nothing a reader found
  // in one file (gray JPEG, 1-bit depth, transparency) changes the next.
  work.ResetFormatParams();
  PrepareLoad(work.FormatParams(), s);
  const TBox box = TargetBox(s);
  bool resized = false;
  try {
    resized = Load(job, s, ctx);
  } catch (const FileError& e) {
    return {TReadError::FileSystem, e.what()};
  }
  // Warnings first: a file that then fails shows what was noticed on the way.
  for (const std::string& warning : work.Warnings()) events.LogLine("  Warning: " + job.Source + ": " + warning);
  if (work.Aborting())
    return {work.LastErrorCode() == TReadError::None ? TReadError::Corrupt : work.LastErrorCode(),
            job.Source + ": " + (work.LastError().empty() ? "cannot read the image" : work.LastError())};
  bool turned = false;
  if (s.ImgAutoRotate && !resized) {
    const int turn = ExifOrientation(work.FormatParams().Metadata.Exif).value_or(1);
    turned = ApplyExifOrientation(work) && turn >= 5 && turn <= 8;
  }
  if (statusLines) events.FileGauge(10);
  if (box.Width != -1) {
    Reach(ctx, TFileStage::Resize);
    if (statusLines) events.Status("  Resizing Image...");
    // A picture resampled while it was decoded is at its size already.
    const auto size =
        resized ? std::nullopt : TargetFor(work.FormatParams(), work.Bitmap().Width(), work.Bitmap().Height(), s, turned);
    if (size) work.Proc().Resample(size->Width, size->Height, ResampleFilterOf(s));
  }
  // After the reduction of size, so the conversion touches as few pixels as
  // possible; before colour reduction and watermarks, which are sRGB.
  ApplyColorProfile(work.Bitmap(), work.FormatParams().Metadata, ColorProfileMode(s.ColorProfile));
  if (statusLines) events.FileGauge(20);
  if (s.ImgColors != TColorDepth::Same) {
    Reach(ctx, TFileStage::Colors);
    if (statusLines) events.Status("  Changing Color Depth...");
    ApplyColorDepth(work.Proc(), s);
  }
  if (statusLines) events.FileGauge(30);
  if (s.UseTextWatermark || s.UseImageWatermark) Reach(ctx, TFileStage::Watermark);
  if (s.UseTextWatermark) DrawTextWatermark(work, s, ctx.Text);
  if (s.UseImageWatermark) DrawImageWatermark(work, ctx.Picture, s, events);
  return {};
}

TCodecStatus ConvertOne(const TFileJob& job, const TImgSettings& s, TConvertContext& ctx, TWorkObserver& events,
                        const std::string& savePath) {
  TCodecStatus error;
  try {
    error = ProcessImage(job, s, ctx, events, true);
    if (!error.Failed()) {
      for (int g = 40; g <= 90; g += 10) events.FileGauge(g);
      Reach(ctx, TFileStage::Save);
      events.Status("Saving File: " + job.Target);
      Save(ctx.Work, s, savePath);
      if (ctx.Work.Aborting())
        error = {ctx.Work.LastErrorCode() == TReadError::None ? TReadError::CodecFailed : ctx.Work.LastErrorCode(),
                 job.Target + ": " + (ctx.Work.LastError().empty() ? "cannot write the image" : ctx.Work.LastError())};
      else
        events.FileGauge(100);
    }
  } catch (const FileError& e) {
    error = {TReadError::FileSystem, job.Target + ": " + e.Reason()};
  } catch (const std::bad_alloc&) {
    error = {TReadError::OutOfMemory, job.Source + ": not enough memory for this image"};
  }
  if (error.Failed()) events.LogLine("  Failed: " + error.Detail);
  // The picture is saved: its memory is free for the next one.
  ctx.Work.Bitmap().Clear();
  ctx.Work.Alpha() = TAlphaMask{};
  return error;
}

}  // namespace pictaro
