// The layout: dialog units into pixels, every control where the template puts it, and no caption cut off.
#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTextCursor>

#include <string>

#include "settings/setting_fields.h"
#include "ui/control_template.h"
#include "ui/window/dialog_units.h"
#include "ui/window/window_layout.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using window_test::WindowTest;

TEST(DialogUnitsTest, RoundToTheNearestPixelAsADialogTemplateDoes) {
  // The classic dialog font measures 6 x 13 pixels: the window is then 609 x 445.
  const DialogBaseUnits classic{6, 13};
  const struct {
    int units;
    int x;
    int y;
  } cases[] = {{0, 0, 0}, {1, 2, 2}, {2, 3, 3}, {3, 5, 5}, {12, 18, 20}, {406, 609, 660}, {274, 411, 445}, {-1, -2, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(dialog_x_to_pixels(c.units, classic), c.x);
    EXPECT_EQ(dialog_y_to_pixels(c.units, classic), c.y);
  }
  EXPECT_EQ(dialog_rect_to_pixels(300, 18, 96, 12, classic), QRect(450, 29, 144, 20));
  EXPECT_EQ(mul_div(7, 1, 0), 0);
}

TEST(DialogUnitsTest, TheTemplateInPixelsForTheClassicFont) {
  // Worked out by hand from the template's dialog units at 6 x 13 pixels: x * 6 / 4 and y * 13 / 8, halves up.
  const DialogBaseUnits classic{6, 13};
  using namespace control_id;
  const struct {
    int id;
    const char* caption;  // for the group boxes, which have no identifier
    QRect pixels;
  } cases[] = {
      {kNoId, "Output Log", {9, 10, 432, 166}},   // 6, 6, 288, 102
      {kLog, "", {18, 29, 414, 137}},             // 12, 18, 276, 84
      {kNoId, "Options", {441, 10, 162, 166}},    // 294, 6, 108, 102
      {kNumber, "", {450, 29, 144, 20}},          // 300, 18, 96, 12
      {kShowSmall, "", {450, 49, 126, 20}},       // 300, 30, 84, 12
      {kNoId, "Paths", {9, 244, 594, 195}},       // 6, 150, 396, 120
      {kRomPath, "", {27, 283, 252, 20}},         // 18, 174, 168, 12
      {kRomPathBrowse, "", {279, 283, 18, 20}},   // 186, 174, 12, 12
      {kClearLog, "", {423, 205, 81, 20}},        // 282, 126, 54, 12
      {kMakeRom, "", {324, 400, 81, 20}},         // 216, 246, 54, 12
      {kHelp, "", {414, 400, 81, 20}},            // 276, 246, 54, 12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id != kNoId ? std::to_string(c.id) : std::string(c.caption));
    const ControlTemplate* found = nullptr;
    for (const ControlTemplate& t : kMainWindowControls)
      if (t.id == c.id && (c.id != kNoId || std::string(t.caption) == c.caption)) found = &t;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(dialog_rect_to_pixels(found->x, found->y, found->w, found->h, classic), c.pixels);
  }
}

TEST(DialogUnitsTest, BaseUnitsFollowTheFont) {
  QFont small = QApplication::font();
  small.setPixelSize(10);
  QFont large = small;
  large.setPixelSize(20);
  const DialogBaseUnits a = base_units_of(small);
  const DialogBaseUnits b = base_units_of(large);
  EXPECT_EQ(a.y, QFontMetrics(small).height());
  EXPECT_GT(a.x, 0);
  EXPECT_GT(b.x, a.x);
  EXPECT_GT(b.y, a.y);
}

// The conversion is held to hand-worked pixels above; here the window, at its own font, places each control by it.
TEST_F(WindowTest, EveryControlStandsWhereTheTemplatePutsIt) {
  MainWindow& w = open_window();
  const DialogBaseUnits base = w.base_units();
  EXPECT_EQ(base.y, QFontMetrics(w.font()).height());
  // The template's 406 x 274, with the run strip below it: 20 units more.
  EXPECT_EQ(w.size(), QSize(dialog_x_to_pixels(406, base), dialog_y_to_pixels(294, base)));
  std::vector<QGroupBox*> frames = [&] {
    auto list = w.findChildren<QGroupBox*>();
    return std::vector<QGroupBox*>(list.begin(), list.end());
  }();
  for (const ControlTemplate& c : kMainWindowControls) {
    SCOPED_TRACE(c.caption[0] != '\0' ? c.caption : std::to_string(c.id).c_str());
    QWidget* widget = nullptr;
    if (c.id != kNoId) {
      widget = w.findChild<QWidget*>(QString::number(c.id));
    } else {
      for (QGroupBox* g : frames)
        if (g->title() == QString::fromUtf8(c.caption)) widget = g;
    }
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), dialog_rect_to_pixels(c.x, c.y, c.w, c.h, base));
    EXPECT_TRUE(w.rect().contains(widget->geometry()));
  }
}

TEST_F(WindowTest, NoCaptionIsCutOffAndTheFieldsFitTheirText) {
  MainWindow& w = open_window();
  for (QCheckBox* box : w.findChildren<QCheckBox*>()) {
    SCOPED_TRACE(box->text().toStdString());
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), contents.width());
    EXPECT_LE(QFontMetrics(box->font()).height(), contents.height());
  }
  for (QPushButton* button : w.findChildren<QPushButton*>()) {
    SCOPED_TRACE(button->text().toStdString());
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), contents.width());
    EXPECT_LE(QFontMetrics(button->font()).height(), contents.height());
  }
  for (QGroupBox* frame : w.findChildren<QGroupBox*>()) {
    SCOPED_TRACE(frame->title().toStdString());
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    EXPECT_LE(QFontMetrics(frame->font()).horizontalAdvance(frame->title()), label.width());
    EXPECT_TRUE(frame->rect().contains(label));
  }
  // The strip's label and the cartridge's list, at their widest choice.
  for (QLabel* label : w.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->text().toStdString());
    // As shown: the mnemonic's "&" is no character, and a space stays before the list.
    const QString shown = QString(label->text()).remove(QLatin1Char('&')) + QLatin1Char(' ');
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width());
  }
  auto* sizes = w.findChild<QComboBox*>(QString::fromLatin1(kCartSizeName));
  ASSERT_NE(sizes, nullptr);
  for (int i = 0; i < sizes->count(); ++i) {
    SCOPED_TRACE(sizes->itemText(i).toStdString());
    QStyleOptionComboBox option;
    option.initFrom(sizes);
    option.currentText = sizes->itemText(i);
    const QRect text =
        sizes->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, sizes);
    EXPECT_LE(QFontMetrics(sizes->font()).horizontalAdvance(sizes->itemText(i)), text.width());
    EXPECT_LE(QFontMetrics(sizes->font()).height(), text.height());
  }
  for (QLineEdit* edit : w.findChildren<QLineEdit*>()) {
    SCOPED_TRACE(edit->objectName().toStdString());
    // The text's line fits inside the frame.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    EXPECT_LE(QFontMetrics(edit->font()).height(), edit->height() - 2 * frame);
  }
}

}  // namespace

namespace {

// Every control's rectangle, by its place in the template.
std::vector<QRect> rects_at(QSize extra, DialogBaseUnits base) {
  std::vector<QRect> rects;
  for (const ControlTemplate& c : kMainWindowControls) rects.push_back(control_rect(c, base, extra));
  return rects;
}

TEST(WindowLayout, AtTheDesignSizeEveryControlIsWhereTheTemplatePutsIt) {
  const DialogBaseUnits base{6, 13};
  EXPECT_EQ(design_size(base), QSize(609, 445));
  for (const QSize none : {QSize(0, 0), QSize(-40, -10)}) {
    for (const ControlTemplate& c : kMainWindowControls)
      EXPECT_EQ(control_rect(c, base, none), dialog_rect_to_pixels(c.x, c.y, c.w, c.h, base)) << c.caption;
  }
}

TEST_F(WindowTest, ARoomierWindowGivesTheRoomToTheLogAndThePathsAndKeepsEveryControlWholeAndApart) {
  MainWindow& w = open_window();
  const DialogBaseUnits base = w.base_units();
  // An odd width: the right column of paths takes the pixel the halves leave over.
  const QSize extra(231, 170);
  w.resize(w.minimumSize() + extra);
  ASSERT_EQ(w.size(), w.minimumSize() + extra);
  QCoreApplication::processEvents();

  auto* log = control<QPlainTextEdit>(control_id::kLog);
  EXPECT_EQ(log->size(), dialog_rect_to_pixels(12, 18, 276, 84, base).size() + extra);
  // The switches stay beside the log, the action buttons below it; the two columns of path fields share the width.
  EXPECT_EQ(control<QCheckBox>(control_id::kNumber)->geometry(),
            dialog_rect_to_pixels(300, 18, 96, 12, base).translated(extra.width(), 0));
  EXPECT_EQ(control<QPushButton>(control_id::kCheckSize)->geometry(),
            dialog_rect_to_pixels(12, 126, 54, 12, base).translated(0, extra.height()));
  EXPECT_EQ(control<QPushButton>(control_id::kMakeRom)->geometry(),
            dialog_rect_to_pixels(216, 246, 54, 12, base).translated(extra.width(), extra.height()));
  EXPECT_EQ(control<QLineEdit>(control_id::kRomPath)->geometry(),
            dialog_rect_to_pixels(18, 174, 168, 12, base).translated(0, extra.height()).adjusted(0, 0, 115, 0));
  EXPECT_EQ(control<QPushButton>(control_id::kRomPathBrowse)->geometry(),
            dialog_rect_to_pixels(186, 174, 12, 12, base).translated(115, extra.height()));
  EXPECT_EQ(control<QLineEdit>(control_id::kRomFile)->geometry(),
            dialog_rect_to_pixels(210, 210, 168, 12, base).translated(115, extra.height()).adjusted(0, 0, 116, 0));
  EXPECT_EQ(control<QPushButton>(control_id::kRomFileBrowse)->geometry(),
            dialog_rect_to_pixels(378, 210, 12, 12, base).translated(extra.width(), extra.height()));
  // The right column's frames reach the Paths frame's right edge as they did.
  const auto frame_of = [&](const char* title) {
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
      if (g->title() == QString::fromUtf8(title)) return g->geometry();
    ADD_FAILURE() << "no frame " << title;
    return QRect();
  };
  const int right_frame = dialog_rect_to_pixels(204, 198, 192, 30, base).right();
  EXPECT_EQ(frame_of("Paths").right() - frame_of("Output Rom File").right(),
            dialog_rect_to_pixels(6, 150, 396, 120, base).right() - right_frame);
  EXPECT_EQ(frame_of("Commands").right() - frame_of("Output Rom File").right(),
            dialog_rect_to_pixels(210, 234, 186, 30, base).right() - right_frame);

  // What overlapped or held another at the design size still does, and nothing else; every control is whole.
  std::vector<QRect> small = rects_at({0, 0}, base);
  std::vector<QRect> large = rects_at(extra, base);
  EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(kCancelButtonName))->geometry(), cancel_button_rect(base, extra));
  EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(kProgressBarName))->geometry(), progress_bar_rect(base, extra));
  for (const QSize e : {QSize(0, 0), extra}) {
    std::vector<QRect>& rects = e.isNull() ? small : large;
    rects.push_back(progress_bar_rect(base, e));
    rects.push_back(cancel_button_rect(base, e));
  }
  const auto name_of = [](std::size_t i) -> std::string {
    if (i >= kMainWindowControls.size()) return i == kMainWindowControls.size() ? "progress bar" : "Cancel";
    return kMainWindowControls[i].caption[0] != '\0' ? kMainWindowControls[i].caption
                                                      : std::to_string(kMainWindowControls[i].id);
  };
  // What grows: the log, its frame, the Paths frame that spans the window, the path fields, their frames and the
  // Commands frame beside them, and the progress bar.
  std::vector<std::string> growing = {std::to_string(control_id::kLog), "Output Log", "Paths", "Commands",
                                      "progress bar"};
  for (int id : control_id::kPathIds) growing.push_back(std::to_string(id));
  for (const PathField& f : kPathFields) growing.push_back(f.caption);
  for (std::size_t i = 0; i < large.size(); ++i) {
    SCOPED_TRACE(name_of(i));
    EXPECT_TRUE(w.rect().contains(large[i]));
    EXPECT_EQ(large[i].size() != small[i].size(),
              std::find(growing.begin(), growing.end(), name_of(i)) != growing.end());
    for (std::size_t j = 0; j < large.size(); ++j) {
      if (i == j) continue;
      EXPECT_EQ(large[i].intersects(large[j]), small[i].intersects(small[j])) << name_of(j);
      EXPECT_EQ(large[i].contains(large[j]), small[i].contains(small[j])) << name_of(j);
    }
  }
  // At the smallest size the run strip lies below every control of the template.
  for (std::size_t i = 0; i < kMainWindowControls.size(); ++i) {
    EXPECT_GT(progress_bar_rect(base, {0, 0}).top(), small[i].bottom()) << name_of(i);
  }
  // It cannot be made smaller than that.
  w.resize(w.minimumSize() - QSize(50, 50));
  EXPECT_EQ(w.size(), w.minimumSize());
}

}  // namespace

namespace {

// The newest line is in view: the scroll bar at its end and the end of the text inside the field.
::testing::AssertionResult shows_its_end(QPlainTextEdit& log) {
  QScrollBar* bar = log.verticalScrollBar();
  QTextCursor end(log.document());
  end.movePosition(QTextCursor::End);
  if (bar->value() != bar->maximum())
    return ::testing::AssertionFailure() << "scrolled to " << bar->value() << " of " << bar->maximum();
  if (!log.viewport()->rect().contains(log.cursorRect(end))) return ::testing::AssertionFailure() << "end not in view";
  return ::testing::AssertionSuccess();
}

TEST_F(WindowTest, ALogShownToItsEndStaysAtItsEndWhateverTheWindowsSize) {
  MainWindow& w = open_window();
  auto* log = control<QPlainTextEdit>(control_id::kLog);
  // Long lines of words, which each width wraps differently: the field's number of lines changes with it.
  w.resize(w.minimumSize() + QSize(400, 300));
  QCoreApplication::processEvents();
  for (int i = 0; i < 80; ++i) {
    std::string words;
    for (int k = 0; k < 12 + i % 7; ++k) words += "word" + std::to_string(k) + " ";
    log_message("Line %d: %s\r\n", i, words.c_str());
  }
  ASSERT_TRUE(shows_its_end(*log));
  const QSize sizes[] = {{0, 0}, {400, 0}, {0, 300}, {150, 80}, {400, 300}, {0, 0}};
  for (const QSize extra : sizes) {
    SCOPED_TRACE(std::to_string(extra.width()) + " x " + std::to_string(extra.height()) + " more");
    w.resize(w.minimumSize() + extra);
    QCoreApplication::processEvents();
    EXPECT_GT(log->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(shows_its_end(*log));
  }
  // A log scrolled back to its start is left where the user put it.
  log->verticalScrollBar()->setValue(0);
  w.resize(w.minimumSize() + QSize(400, 300));
  QCoreApplication::processEvents();
  EXPECT_EQ(log->verticalScrollBar()->value(), 0);
}

}  // namespace
