// The status line and file gauge of a parallel run, from its step reports.
#include <gtest/gtest.h>

#include "core/batch/files_in_work.h"

namespace pictaro {
namespace {

TEST(FilesInWork, NamesTheFilesInWorkOldestFirstAndGaugesTheOldest) {
  struct Case {
    int File;
    TFileStage Stage;
    const char* Path;
    const char* Label;
    int Gauge;
  };
  const Case cases[] = {
      {1, TFileStage::Start, "/in/b.jpg", "Loading Image: b.jpg", 0},
      // An older file taken later comes first and sets the gauge.
      {0, TFileStage::Start, "/in/a.jpg", "Loading Image: a.jpg; Loading Image: b.jpg", 0},
      {1, TFileStage::Load, "/in/b.jpg", "Loading Image: a.jpg; Loading Image: b.jpg", 0},
      {1, TFileStage::Resize, "/in/b.jpg", "Loading Image: a.jpg; Resizing Image: b.jpg", 0},
      {0, TFileStage::Load, "/in/a.jpg", "Loading Image: a.jpg; Resizing Image: b.jpg", 0},
      {0, TFileStage::Resize, "/in/a.jpg", "Resizing Image: a.jpg; Resizing Image: b.jpg", 10},
      {0, TFileStage::Colors, "/in/a.jpg", "Changing Color Depth: a.jpg; Resizing Image: b.jpg", 20},
      {0, TFileStage::Watermark, "/in/a.jpg", "Adding Watermark: a.jpg; Resizing Image: b.jpg", 30},
      {0, TFileStage::Save, "/out/a.png", "Saving File: a.png; Resizing Image: b.jpg", 90},
      // The oldest is done: the gauge goes on with the next one.
      {0, TFileStage::Finished, "/in/a.jpg", "Resizing Image: b.jpg", 10},
      {2, TFileStage::Start, "/in/c.jpg", "Resizing Image: b.jpg; Loading Image: c.jpg", 10},
      // A later file done first leaves the oldest in charge of the gauge.
      {2, TFileStage::Finished, "/in/c.jpg", "Resizing Image: b.jpg", 10},
      {1, TFileStage::Save, "/out/b.png", "Saving File: b.png", 90},
      // Nothing in work: the last file has just ended.
      {1, TFileStage::Finished, "/in/b.jpg", "", 100},
  };
  TFilesInWork inWork;
  for (const Case& c : cases) {
    inWork.Stage(c.File, c.Stage, c.Path);
    EXPECT_EQ(inWork.Label(), c.Label) << c.File << " " << static_cast<int>(c.Stage);
    EXPECT_EQ(inWork.Gauge(), c.Gauge) << c.File << " " << static_cast<int>(c.Stage);
  }
  EXPECT_TRUE(inWork.Empty());
  inWork.Stage(5, TFileStage::Load, "/in/f.jpg");
  inWork.Clear();
  EXPECT_TRUE(inWork.Empty());
  EXPECT_EQ(inWork.Label(), "");
}

}  // namespace
}  // namespace pictaro
