// Draws the main window at each wizard step, its picture windows and the
// gallery wizard at each of its steps, on the offscreen platform and saves
// the pictures as PNG files: scripts/screenshots.sh runs it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "core/prompter.h"
#include "gui/dialogs.h"
#include "gui/frm_batch.h"
#include "gui/frm_preview.h"
#include "gui/frm_watermark.h"
#include "gui/frm_web_thumbnail_wizard.h"
#include "gui/select_files_page.h"
#include "gui/selected_image_panel.h"
#include "gui/size_page.h"
#include "publishing_shots.h"
#include "window_shots.h"

namespace {

using namespace pictaro;

// Prompter that never blocks the run: messages are dropped, every yes/no question is answered no,
// and a text question gives back its initial text.
class SilentPrompter final : public Prompter {
 public:
  void ShowMessage(const std::string&, const std::string&, PromptIcon) override {}
  bool AskYesNo(const std::string&, const std::string&, PromptIcon) override { return false; }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string& initial,
                                     bool) override {
    return initial;
  }
};

// Dialog service whose file and folder choices return nothing, so no picker opens.
class NoDialogs final : public gui::TDialogs {
 public:
  QStringList ChooseImageFiles(QWidget*, const QString&) override { return {}; }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&, const QString&, bool*) override {
    return std::nullopt;
  }
};

// Reports success for every open request without opening anything.
class NoOpener final : public DocumentOpener {
 public:
  int Open(const std::string&, const std::string&, const std::string&) override { return kShellOk; }
};

// A small landscape picture so the run has real work to show.
void MakePhoto(const QString& path, int w, int h, QColor sky) {
  // Vertical gradient from the sky colour at the top to white at the bottom, with a green ellipse
  // centred on the bottom edge a third of the way across. The ellipse's lower half falls outside
  // the picture and is cut off.
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, sky);
  g.setColorAt(1, Qt::white);
  p.fillRect(img.rect(), g);
  p.setBrush(QColor(60, 140, 70));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(w / 3, h), w / 2, h / 3);
  p.end();
  img.save(path);
}

// Grabs the widget as it stands, without showing it, after letting pending events run.
bool Save(QWidget& w, const QString& folder, const char* name) {
  QApplication::processEvents();
  QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
  bool ok = w.grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
  return ok;
}

// Lets the window work (pictures are read on worker threads) until `done`.
template <typename Pred>
void WaitUntil(Pred done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // One more pass, so updates posted by the last step are painted before the grab.
  QApplication::processEvents();
}

// The watermark dialog (text pane and preview pane) and the preview window
// of the first image, with a text watermark on the Website preset.
bool SaveImageWindows(gui::TfrmBatch& w, const QString& out) {
  // The active preset is edited in place, so both the dialog and the first-image preview pick up
  // the text watermark.
  TImgSettings& s = w.Model().Presets().ActiveSettings();
  s.UseTextWatermark = true;
  s.WatermarkText = "(c) Holiday 2026";
  s.TextFontName = "DejaVu Sans";
  s.TextFontSize = 20;
  s.TextFontBold = true;
  s.TextFontColor = 0xFFFFFF;
  s.TextPosition = TWatermarkPosition::BottomRight;
  s.TextOpacity = 80;
  w.btnWatermarkPropertiesClick();
  gui::TfrmWatermark* d = nullptr;
  // The assignment inside the lambda keeps the found dialog; a null pointer after the wait means
  // it never appeared within 20 s.
  WaitUntil([&] { return (d = w.findChild<gui::TfrmWatermark*>()) != nullptr; });
  if (!d) return false;
  bool ok = Save(*d, out, "watermark-dialog.png");
  // Switches `pcWatermark` to its third page for the second picture.
  d->pcWatermark->setCurrentIndex(2);
  ok &= Save(*d, out, "watermark-preview.png");
  // Closes the dialog by rejecting it, so the preview below is opened from the main window alone.
  d->reject();
  w.btnPreviewFirstClick();
  gui::TfrmPreview* p = nullptr;
  WaitUntil([&] { return (p = w.findChild<gui::TfrmPreview*>()) != nullptr; });
  if (!p) return false;
  ok &= Save(*p, out, "preview-first-image.png");
  p->close();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Uses the offscreen platform only when the caller has not chosen one, so the run can also be
  // watched on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A fixed folder, so the paths in the pictures stay the same from run to run.
  QDir home(QDir::tempPath() + QStringLiteral("/pictaro-demo"));
  // Clears anything left by an earlier run before the demo pictures are made.
  home.removeRecursively();
  home.mkpath(QStringLiteral("Pictures/Holiday"));
  // HOME and the config folder both point into the demo folder, so settings are read and written
  // there.
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("PICTARO_CONFIG_DIR", (home.path() + "/config").toLocal8Bit());
  QApplication app(argc, argv);
  // The output folder is the first argument, or docs/screenshots relative to the working folder.
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
  QDir().mkpath(out);

  std::vector<std::string> files;
  const QColor skies[] = {QColor(90, 150, 230), QColor(230, 140, 80), QColor(120, 90, 200), QColor(70, 180, 190)};
  for (int i = 0; i < 4; ++i) {
    // The four files are named IMG_2041.jpg to IMG_2044.jpg, each with its own sky colour.
    QString path = home.path() + QStringLiteral("/Pictures/Holiday/IMG_%1.jpg").arg(2041 + i);
    MakePhoto(path, 1200, 900, skies[i]);
    files.push_back(path.toStdString());
  }

  SilentPrompter prompter;
  NoDialogs dialogs;
  NoOpener opener;
  gui::TfrmBatch w(gui::TWindowServices{&prompter, &dialogs, &opener});
  // A fixed window size keeps every page's picture the same size.
  w.resize(680, 520);
  w.show();
  w.AddFiles(files);
  auto* panel = w.findChild<gui::TSelectedImagePanel*>();
  // Waits until the panel has finished reading the selected picture and has a picture to show.
  WaitUntil([&] { return !panel->Loading() && !panel->CurrentPicture().isNull(); });
  bool ok = Save(w, out, "step1-select-files.png");
  ok &= Save(*w.findChild<QTabWidget*>("tabSelectedImage"), out, "selected-image-panel.png");
  ok &= SaveFileViews(w, out);
  ok &= SaveAddImagesDialog(home.path() + QStringLiteral("/Pictures/Holiday"), QString::fromStdString(files[1]), out);
  w.SelectPreset(TProfileSlot::Website, 2);
  ok &= Save(w, out, "step2-size.png");
  w.btnNextClick();
  ok &= Save(w, out, "step3-renaming.png");
  // The run's output goes to Pictures/Converted, the same folder whose index.html the publishing
  // pictures list.
  w.findChild<QLineEdit*>("txtRenameDestFolder")->setText(home.path() + "/Pictures/Converted");
  w.btnNextClick();
  ok &= Save(w, out, "step4-confirmation.png");
  // Once the run finishes, quit is queued 50 ms later, which ends the exec() below.
  QObject::connect(&w, &gui::TfrmBatch::BatchRunFinished, &app, [&] { QTimer::singleShot(50, &app, &QApplication::quit); });
  // Installed before btnFinishClick starts the run, so the run is held half-way for its picture.
  CatchRunHalfway(w, out, ok);
  w.btnFinishClick();
  // Returns only after the run has finished and the queued quit has fired.
  QApplication::exec();
  ok &= Save(w, out, "step5-processing.png");
  ok &= SaveImageWindows(w, out);
  // The files the run produced become the upload list of the publishing window.
  ok &= SavePublishingWindows(out, home.path(), w.ProducedFiles(), prompter);

  // The gallery wizard's three steps, with a real generation on step 3.
  const QString site = home.path() + QStringLiteral("/Pictures/Holiday/web");
  QDir().mkpath(site);
  gui::TfrmWebThumbnailWizard wizard((home.path() + "/Pictures/Holiday").toStdString(),
                                     gui::TGalleryWizardServices{&prompter, &dialogs, &opener, {}});
  wizard.SetInputFiles(files);
  wizard.findChild<QLineEdit*>(QStringLiteral("txtOutputFolder"))->setText(site);
  wizard.show();
  ok &= Save(wizard, out, "gallery-step1-pages.png");
  wizard.btnNextClick();
  ok &= Save(wizard, out, "gallery-step2-output.png");
  // Same pattern as the batch run: exec() returns 50 ms after the generation finishes.
  QObject::connect(&wizard, &gui::TfrmWebThumbnailWizard::GenerationFinished, &app,
                   [&] { QTimer::singleShot(50, &app, &QApplication::quit); });
  wizard.btnFinishClick();
  QApplication::exec();
  ok &= Save(wizard, out, "gallery-step3-processing.png");
  // The demo folder is removed; the exit code is 0 only when every picture was saved.
  home.removeRecursively();
  return ok ? 0 : 1;
}
