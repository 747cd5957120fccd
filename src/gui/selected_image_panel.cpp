/*
 * Shows the one selected list entry in a tab and lets it be turned and saved back over its file.
 * ShowFile starts a read on a worker through QtConcurrent and DecodeForScreen. A generation
 * counter and a pending flag keep at most one read running, and only the newest selection's result
 * gets shown. DecodeFinished either puts the picture and its working image_ in place or shows the
 * error text, and then emits SelectionShown. Turn changes image_ and the view, btnSaveClick writes
 * image_ back through the prompter's questions, and the buttons are enabled only while image_
 * holds a picture read successfully.
 */
#include "gui/selected_image_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>
#include <cmath>
#include <new>

#include "core/prompter.h"
#include "core/selected/selected_image.h"
#include "gui/frm_preview.h"
#include "gui/image_view.h"
#include "gui/qt_image.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

const char* const kSaveCaption = "Save Image";
const char* const kFirstFrameQuestion = "Only the first page/frame will be kept. Overwrite the file?";

QToolButton* GlyphButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setIcon(icon);
  // Icons are drawn at 44 pixels (see TurnGlyph) and shown at 22.
  b->setIconSize(QSize(22, 22));
  b->setAutoRaise(true);
  // Every glyph button starts disabled; DecodeFinished and Turn enable them once there is a
  // picture to act on.
  b->setEnabled(false);
  return b;
}

// A three-quarter circle with an arrow head: turning clockwise, or mirrored
// counter-clockwise. Drawn here because icon themes are not always there.
QIcon TurnGlyph(const QColor& colour, bool clockwise) {
  QPixmap pm(44, 44);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The matrix (-1, 0, 0, 1, 44, 0) maps x to 44 - x, mirroring the drawing across the pixmap's
  // vertical centre line.
  if (!clockwise) p.setTransform(QTransform(-1, 0, 0, 1, 44, 0));
  const QPointF centre(22, 22);
  const double radius = 13;
  const double start = 150, span = 270;  // degrees, counter-clockwise from three o'clock
  p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::FlatCap));
  // Qt measures arcs in sixteenths of a degree with positive angles counter-clockwise, so the
  // negative span draws the arc clockwise from 150 degrees.
  p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), int(start * 16),
            int(-span * 16));
  // end = 150 - 270 = -120 degrees, so the arc ends at about (15.5, 33.3), to the lower left of
  // the centre, where the arrow head goes.
  const double end = qDegreesToRadians(start - span);
  // The y term is subtracted because screen y grows downward, while the angle counts upward.
  const QPointF at(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
  const QPointF ahead(std::sin(end), std::cos(end));  // the clockwise direction on screen
  const QPointF across(-ahead.y(), ahead.x());
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // A triangle with its tip 9 pixels ahead along the clockwise tangent and its base 8 pixels to
  // either side of the arc's end.
  p.drawPolygon(QPolygonF({at + ahead * 9, at + across * 8, at - across * 8}));
  p.end();
  return QIcon(pm);
}

// A second line for the panel after the reason, in the user's terms.
QString FailureHint(TReadError code) {
  switch (code) {
    case TReadError::Truncated:
      return TSelectedImagePanel::tr("The file ends early: it was cut off while copying or downloading.");
    case TReadError::Corrupt: return TSelectedImagePanel::tr("The file is damaged.");
    case TReadError::BadSignature:
      return TSelectedImagePanel::tr("The file is not a picture of the kind its name says.");
    case TReadError::TooLarge: return TSelectedImagePanel::tr("The picture is larger than this program opens.");
    case TReadError::Unsupported: return TSelectedImagePanel::tr("This kind of picture is not supported.");
    default: return {};
  }
}

}  // namespace

// Runs on a worker thread and touches no widget; the generation is only carried through so the
// panel can tell whether the result is still wanted.
TDecodedImage DecodeForScreen(const QString& path, quint64 generation) {
  TDecodedImage out;
  out.Generation = generation;
  out.Image = std::make_shared<TImageComponent>();
  try {
    const std::string error = LoadSelectedImage(SPath(path), *out.Image, &out.Code);
    if (error.empty()) {
      // The screen copy is made here, on the worker, so the window thread only has to show it.
      out.Picture = ToQImage(out.Image->Bitmap(), &out.Image->Alpha());
    } else {
      out.Error = QPath(error);
      // The user-facing hint is appended on its own line and only for failure codes FailureHint
      // knows.
      if (const QString hint = FailureHint(out.Code); !hint.isEmpty()) out.Error += QStringLiteral("\n") + hint;
    }
  } catch (const std::bad_alloc&) {
    // The screen copy of a very large picture did not fit: shown as a failed read.
    out.Image->Bitmap().Clear();
    out.Error = QStringLiteral("Could not read %1: not enough memory for this image").arg(path);
    out.Code = TReadError::OutOfMemory;
  }
  return out;
}

TSelectedImagePanel::TSelectedImagePanel(QWidget* host, Prompter& prompter, QWidget* owner)
    : QWidget(host), prompter_(prompter), owner_(owner) {
  setObjectName(QStringLiteral("pnlSelectedImageView"));
  imgSelected = new TImageView(this);
  imgSelected->setObjectName(QStringLiteral("imgSelected"));
  // Hidden until ShowFile gets a non-empty path.
  imgSelected->setVisible(false);
  const QColor glyph = palette().color(QPalette::Highlight);
  btnRotateCW = GlyphButton(this, "btnRotateCW", tr("Rotate Clockwise"),
                            QIcon::fromTheme(QStringLiteral("object-rotate-right"), TurnGlyph(glyph, true)));
  btnRotateCCW = GlyphButton(this, "btnRotateCCW", tr("Rotate Counter-Clockwise"),
                             QIcon::fromTheme(QStringLiteral("object-rotate-left"), TurnGlyph(glyph, false)));
  btnSave = GlyphButton(this, "btnSave",
                        tr("Save Image (Overwrite Original File)\n"
                           "JPEG images are re-encoded: at the quality they were saved with where the file tells it, "
                           "else at 90."),
                        QIcon::fromTheme(QStringLiteral("document-save"),
                                         style()->standardIcon(QStyle::SP_DialogSaveButton)));
  btnPreviewFullSize = GlyphButton(this, "btnPreviewFullSize", tr("Preview Image Full Size"),
                                   QIcon::fromTheme(QStringLiteral("zoom-original"),
                                                    style()->standardIcon(QStyle::SP_TitleBarMaxButton)));
  auto* buttons = new QVBoxLayout;
  for (QToolButton* b : {btnRotateCW, btnRotateCCW, btnSave, btnPreviewFullSize}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(imgSelected, 1);
  layout->addLayout(buttons);
  // The panel fills its host with no margins; the host is the page's tab content.
  auto* hostLayout = new QVBoxLayout(host);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  hostLayout->addWidget(this);

  connect(btnRotateCW, &QToolButton::clicked, this, &TSelectedImagePanel::btnRotateCWClick);
  connect(btnRotateCCW, &QToolButton::clicked, this, &TSelectedImagePanel::btnRotateCCWClick);
  connect(btnSave, &QToolButton::clicked, this, &TSelectedImagePanel::btnSaveClick);
  connect(btnPreviewFullSize, &QToolButton::clicked, this, &TSelectedImagePanel::btnPreviewFullSizeClick);
  connect(imgSelected, &TImageView::DoubleClicked, this, &TSelectedImagePanel::imgSelectedDblClick);
  // The finished signal comes back on the window thread, where DecodeFinished may touch widgets.
  connect(&watcher_, &QFutureWatcher<TDecodedImage>::finished, this, &TSelectedImagePanel::DecodeFinished);
}

TSelectedImagePanel::~TSelectedImagePanel() {
  // A read in progress finishes on its own; nothing waits for its result.
  watcher_.disconnect(this);
}

void TSelectedImagePanel::ShowFile(const QString& path) {
  path_ = path;
  // Any read already running carries the old generation, so its result will be dropped.
  ++generation_;
  // Unsaved turns belong to the entry that was selected: they are dropped.
  image_.reset();
  ShowNothing();
  if (path.isEmpty()) {
    // With no selection, no queued read is started; a read in progress ends and its result is
    // dropped by the generation check.
    pending_ = false;
    return;
  }
  imgSelected->setVisible(true);
  // Only one read runs at a time. Selecting A, then B, then C while A is read leaves path_ at C;
  // when A finishes, C is read and B is never read.
  if (loading_) pending_ = true;  // read when the worker is free
  else StartDecode();
}

void TSelectedImagePanel::StartDecode() {
  pending_ = false;
  // Set before the future starts, so a ShowFile that arrives before the result queues instead of
  // starting a second read.
  loading_ = true;
  watcher_.setFuture(QtConcurrent::run(&DecodeForScreen, path_, generation_));
}

void TSelectedImagePanel::DecodeFinished() {
  TDecodedImage result = watcher_.result();
  loading_ = false;
  // A newer selection waits, so this result is stale: the read for the current path_ starts and
  // nothing is shown yet.
  if (pending_) {
    StartDecode();
    return;
  }
  if (result.Generation != generation_) return;  // a selection that has gone
  if (!result.Error.isEmpty()) {
    // A file that could not be read counts as no selection: nothing may
    // be turned or written over it.
    imgSelected->SetMessage(result.Error);
  } else {
    image_ = std::move(result.Image);
    imgSelected->SetImage(result.Picture);
    // Save stays disabled: the file already holds this picture until a turn changes it.
    btnRotateCW->setEnabled(true);
    btnRotateCCW->setEnabled(true);
    btnPreviewFullSize->setEnabled(true);
  }
  // Emitted after a failure as well as after a success, but never for a dropped result.
  emit SelectionShown(path_);
}

void TSelectedImagePanel::ShowNothing() {
  imgSelected->SetMessage(QString());
  imgSelected->setVisible(false);
  for (QToolButton* b : {btnRotateCW, btnRotateCCW, btnSave, btnPreviewFullSize}) b->setEnabled(false);
}

// Null after a failed read too, because image_ is then empty even though the view shows a message.
QImage TSelectedImagePanel::CurrentPicture() const { return image_ ? imgSelected->Image() : QImage(); }

void TSelectedImagePanel::Turn(double angle) {
  if (!image_) return;
  // Quarter turns move pixels exactly; white would fill any corner left.
  image_->Proc().Rotate(angle, false, 0, 0xFFFFFF);
  imgSelected->SetImage(ToQImage(image_->Bitmap(), &image_->Alpha()));
  // Any turn makes the picture differ from the file, so saving becomes possible.
  btnSave->setEnabled(true);
}

// The two directions differ only in the angle passed to Turn: 90 here and 270 for clockwise.
void TSelectedImagePanel::btnRotateCCWClick() { Turn(90); }

void TSelectedImagePanel::btnRotateCWClick() { Turn(270); }

void TSelectedImagePanel::btnSaveClick() {
  if (!image_ || path_.isEmpty()) return;
  // Asked only when the image's format parameters say more than the first page or frame would be
  // lost; answering No leaves the file untouched.
  if (KeepsOnlyFirstFrame(image_->FormatParams()) &&
      !prompter_.AskYesNo(kSaveCaption, kFirstFrameQuestion, PromptIcon::Question))
    return;
  const std::string error = SaveSelectedImage(*image_, SPath(path_));
  // On failure the save button stays enabled so the save can be tried again.
  if (!error.empty()) {
    prompter_.ShowMessage(kSaveCaption, error, PromptIcon::Error);
    return;
  }
  // The file now holds this one picture.
  image_->FormatParams().GifImageCount = 0;
  image_->FormatParams().TiffImageCount = 0;
  // Disabled until the next turn, since the file now matches the picture.
  btnSave->setEnabled(false);
}

void TSelectedImagePanel::btnPreviewFullSizeClick() {
  if (!image_) return;
  // Shows the view's picture, which includes any turns not yet saved.
  TfrmPreview::ShowPicture(owner_, imgSelected->Image());
}

void TSelectedImagePanel::imgSelectedDblClick() {
  // The preview button is enabled only after a successful read, so double-clicking an error
  // message or an empty view does nothing.
  if (btnPreviewFullSize->isEnabled()) btnPreviewFullSizeClick();
}

}  // namespace pictaro::gui
