// Details of the window: the preset edit buttons of page 1 plainly look
// disabled while no file is listed (their glyph is drawn much fainter than
// when they can be clicked), and the three-way question is a message box
// with Yes, No and Cancel, each giving its own answer, Escape counting as
// Cancel.
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include "gui/qt_prompter.h"

#include "gui_fixture.h"

namespace pictaro::test {
namespace {

// How much the button's drawing departs from its background, summed over
// its pixels (the glyph's "ink").
double Ink(QToolButton& b) {
  const QImage img = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor bg = img.pixelColor(1, 1);
  double ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      ink += std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue());
    }
  return ink;
}

// The summed opacity of a pixmap's pixels.
double Opacity(const QPixmap& p) {
  const QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) sum += qAlpha(img.pixel(x, y));
  return sum;
}

class EditButtons : public GuiTest {};

TEST_F(EditButtons, DisabledOnesAreDrawnFaint) {
  auto w = MakeWindow();
  for (const char* name : {"btnCustomWebsite", "btnCustomAuction", "btnCustomEmail", "btnCustomCD", "btnCustomNormal"}) {
    auto* b = Find<QToolButton>(*w, name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_FALSE(b->isEnabled()) << name;
    // Whatever the icon theme makes of a disabled glyph, it is drawn faint:
    // a style's own disabled look may keep it nearly as dark as an enabled one.
    const double normal = Opacity(b->icon().pixmap(b->iconSize(), QIcon::Normal));
    const double disabled = Opacity(b->icon().pixmap(b->iconSize(), QIcon::Disabled));
    EXPECT_GT(normal, 0) << name;
    EXPECT_LT(disabled, normal * 0.4) << name;
  }
  auto* b = Find<QToolButton>(*w, "btnCustomWebsite");
  const double disabled = Ink(*b);
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  ASSERT_TRUE(b->isEnabled());
  const double enabled = Ink(*b);
  EXPECT_GT(enabled, 0);
  EXPECT_LT(disabled, enabled * 0.5) << "disabled " << disabled << ", enabled " << enabled;
}

class MessageBoxes : public GuiTest {};

TEST_F(MessageBoxes, YesNoCancelGivesEachAnswer) {
  gui::TQtPrompter prompter;
  // The button clicked (NoButton: the Escape key) and the answer it gives.
  struct Case {
    const char* Name;
    QMessageBox::StandardButton Click;
    PromptAnswer Expected;
  } const cases[] = {
      {"Yes", QMessageBox::Yes, PromptAnswer::Yes},
      {"No", QMessageBox::No, PromptAnswer::No},
      {"Cancel", QMessageBox::Cancel, PromptAnswer::Cancel},
      {"Escape", QMessageBox::NoButton, PromptAnswer::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QMessageBox::StandardButtons buttons;
    QString text;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      timer.stop();
      buttons = box->standardButtons();
      text = box->text();
      if (c.Click == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Escape);
      else box->button(c.Click)->click();
    });
    timer.start(10);
    EXPECT_EQ(prompter.AskYesNoCancel("Confirm", "Create it?", PromptIcon::Question), c.Expected);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(text, "Create it?");
  }
}

}  // namespace
}  // namespace pictaro::test
