#pragma once
// Converting one file of a run: load, resize, colour depth, watermarks, save.
// Everything it reports goes to the observer in the order a user sees it.
#include <cstdint>
#include <functional>
#include <string>

#include "core/settings/img_settings.h"
#include "imaging/image_component.h"
#include "core/work_observer.h"
#include "imaging/text_renderer.h"

namespace pictaro {

// The engine objects one worker owns: nothing is shared between workers.
struct TConvertContext {
  TImageComponent Work;
  TImageComponent Picture;  // the watermark picture
  TTextRenderer Text;
  // Bytes of working memory a picture may take (0: no limit); a picture
  // estimated to need more fails before it is decoded.
  std::uint64_t MemoryBudget = 0;
  // Pictures that get smaller are resampled row by row as they are decoded
  // (the same bytes, a fraction of the memory); off, every picture is
  // decoded whole first.
  bool StreamDecode = true;
  bool Streamed = false;  // the last picture was resampled while decoded
  // Told each step of the picture in hand as it begins (Load to Save; the
  // steps the preset leaves out are not told). Empty: nobody listens.
  std::function<void(TFileStage)> OnStage;

  // The reading limits of the run, for the pictures and the watermark.
  void SetLimits(const TLimits& limits) {
    Work.IO().Limits = limits;
    Picture.IO().Limits = limits;
  }
};

struct TFileJob {
  std::string Source;  // full path
  std::string Name;    // file name part of Source
  std::string Folder;  // folder part of Source, with its trailing "/"
  std::string Target;  // full output path
};

// Sets up the record for reading a source as the preset wants it read
// (JPEG files at a reduced scale for FastResize).
void PrepareLoad(TFormatParams& params, const TImgSettings& s);

// Loads `job.Source` into the context's working image and applies the
// preset's resize, colour depth and watermarks. Returns success or the code
// and reason of a failure (the reason names the file). The status lines,
// the gauges and the reader's warnings go to `events`.
TCodecStatus ProcessImage(const TFileJob& job, const TImgSettings& s, TConvertContext& ctx, TWorkObserver& events,
                          bool statusLines);

// ProcessImage, then saves by ImgFormat to `savePath` (the target, or a
// temporary name in its folder with the same extension). Returns success or
// the code and reason; on failure logs "  Failed: <reason>".
TCodecStatus ConvertOne(const TFileJob& job, const TImgSettings& s, TConvertContext& ctx, TWorkObserver& events,
                        const std::string& savePath);

}  // namespace pictaro
