#include "core/batch/batch_run.h"

#include "core/prompter.h"
#include "core/work_observer.h"

namespace pictaro {

bool NeedsConversion(const TImgSettings& s) {
  return s.ImgFormat != ifSame || s.ImgResize != irNone || s.ImgColors != 0 || s.UseTextWatermark ||
         s.UseImageWatermark;
}

TBatchResult BatchRun(const TImgSettings&, const std::vector<std::string>&, TWorkObserver&, Prompter&,
                      const std::atomic<bool>&, const TBatchOptions&) {
  return {};
}

}  // namespace pictaro
