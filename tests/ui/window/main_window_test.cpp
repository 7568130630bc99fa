// The main window: its opening state, the binding of Settings and controls, closing, keys, drops and the log field.
#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "settings/settings_file.h"
#include "ui/control_template.h"
#include "version.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using namespace control_id;
using window_test::as_displayed;
using window_test::WindowTest;

// Drives a real main window through its controls and compares what the widgets show with the
// Settings record behind them, the log and the settings file. Two tables pair control identifiers
// with members of Settings, so that one loop can check a whole group of bindings. The settings are
// read on opening, so a test that needs its own ini file writes it before open_window. Closing
// leaves the window to be deleted later; tests therefore call process_deletions before they look
// at the stored file or expect the window pointer to be null.
struct SwitchCase {
  int id;
  const char* caption;
  bool Settings::*field;
  bool by_default;
};
// The pointer to member lets one loop reach a different switch on each pass, as
// w.settings().*s.field. The last column repeats the defaults of Settings, so a default changed
// there has to be changed here too.
const SwitchCase kSwitches[] = {
    {kNumber, "Number Roms", &Settings::number, false},
    {kShowSmall, "Show Small Roms", &Settings::showsmall, false},
    {kLookupName, "Look Up Database Name", &Settings::lookupname, true},
    {kCleanList, "Clean Rom Names", &Settings::cleanlist, true},
    {kUseVars, "Use Variables List", &Settings::usevars, true},
    {kPadSize, "Pad Rom Size", &Settings::padsize, false},
    {kUseSplash, "Use Splash Screen", &Settings::usesplash, false},
};

struct PathCase {
  int id;
  std::string Settings::*field;
};
// Field text and record hold the same string for these, so one comparison serves for values from
// the ini file and for typed ones.
const PathCase kPaths[] = {
    {kRomPath, &Settings::rompath}, {kSplashFile, &Settings::splashfile}, {kTolvane, &Settings::emulator_image},
    {kRomFile, &Settings::romfile}, {kVarsFile, &Settings::varsfile},
};

TEST_F(WindowTest, OpensWithoutSettingsFileOnTheDefaults) {
  MainWindow& w = open_window();
  const std::string missing = "\r\nThe ini file " + ini() + " not found, using default settings\r\n";
  // The message begins with a line break of its own, so it stands below an empty line. The field's
  // text is compared with the form as_displayed gives, not with the log's raw line ends.
  EXPECT_EQ(log_text(), missing);
  EXPECT_EQ(control<QPlainTextEdit>(kLog)->toPlainText(), as_displayed(missing));

  EXPECT_EQ(field(kRomPath), program_folder());
  EXPECT_EQ(w.settings().rompath, program_folder());
  EXPECT_EQ(field(kTolvane), "tolvane.gba");
  EXPECT_EQ(field(kRomFile), "TolvaneMenu.gba");
  EXPECT_EQ(field(kVarsFile), "TolvaneVarsList.txt");
  EXPECT_EQ(field(kSplashFile), "splash.raw");
  for (const SwitchCase& s : kSwitches) {
    auto* box = control<QCheckBox>(s.id);
    EXPECT_EQ(box->text().toStdString(), s.caption);
    EXPECT_EQ(box->isChecked(), s.by_default) << s.caption;
  }
  // Asks the window for its focus widget, not the application, so the answer does not depend on
  // the window being the active one.
  EXPECT_EQ(w.focusWidget(), control<QCheckBox>(kNumber));
}

TEST_F(WindowTest, OpensOnTheSettingsFile) {
  // The relative ROM folder "roms" comes out as the program folder plus "roms/", while "emu/t.gba"
  // stays relative. An empty varsfile stays empty and does not fall back to the default name.
  // lookupname is left out of the file and so keeps its default, on.
  fixtures::write_text(ini(), "number=1\nusevars=0\nusesplash=1\nrompath=roms\ntolvane=emu/t.gba\n"
                              "romfile=/out/menu.gba\nvarsfile=\nsplashfile=pic one.raw\n");
  MainWindow& w = open_window();
  EXPECT_EQ(log_text(), "");
  EXPECT_TRUE(control<QCheckBox>(kNumber)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(kUseVars)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(kUseSplash)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(kLookupName)->isChecked());
  EXPECT_EQ(field(kRomPath), program_folder() + "roms/");
  EXPECT_EQ(field(kTolvane), "emu/t.gba");
  EXPECT_EQ(field(kRomFile), "/out/menu.gba");
  EXPECT_EQ(field(kVarsFile), "");
  EXPECT_EQ(field(kSplashFile), "pic one.raw");
  for (const PathCase& p : kPaths) {
    EXPECT_EQ(field(p.id), w.settings().*p.field);
  }
}

TEST_F(WindowTest, OpensCentredAtTheDesignSizeWhichIsItsSmallestWithTheCaptionIconAndNames) {
  MainWindow& w = open_window();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Tolvane Menu Maker v" TOLVMM_VERSION_SHORT " by Orvald"));
  // The design size is in dialog units and is turned into pixels with this window's own base
  // units, so the check holds for whatever font is in use.
  const DialogBaseUnits base = w.base_units();
  // The template's size with the run strip below it.
  EXPECT_EQ(w.minimumSize(), QSize(dialog_x_to_pixels(406, base), dialog_y_to_pixels(294, base)));
  EXPECT_EQ(w.size(), w.minimumSize());
  EXPECT_GT(w.maximumWidth(), w.minimumWidth());
  EXPECT_GT(w.maximumHeight(), w.minimumHeight());
  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w.windowIcon().isNull());
  EXPECT_FALSE(w.windowIcon().pixmap(32, 32).isNull());
  const QRect screen = w.screen()->availableGeometry();
  const QPoint off_centre = w.geometry().center() - screen.center();
  // QRect::center rounds to whole pixels, so a centred window can be one pixel off when its size
  // is odd and the screen's is even, or the other way round.
  EXPECT_LE(std::abs(off_centre.x()), 1);
  EXPECT_LE(std::abs(off_centre.y()), 1);

  // Every control of the template is there, under its identifier and with its caption.
  QStringList frames;
  for (const ControlTemplate& c : kMainWindowControls) {
    // Entries without an identifier cannot be looked up by object name, so their captions are
    // gathered here and compared with the group box titles below.
    if (c.id == kNoId) {
      frames << QString::fromUtf8(c.caption);
      continue;
    }
    // A control's object name is its identifier in decimal; a change to that naming breaks this
    // lookup and the tab order test.
    QWidget* widget = w.findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(widget, nullptr) << c.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text().toStdString(), c.caption);
    }
  }
  QStringList titles;
  for (QGroupBox* g : w.findChildren<QGroupBox*>()) titles << g->title();
  // Both lists are sorted because the order of child widgets need not be that of the template.
  titles.sort();
  frames.sort();
  EXPECT_EQ(titles, frames);
  // Two empty lists would be equal as well; the count makes sure that frames were really compared.
  EXPECT_EQ(frames.size(), 11);
  EXPECT_TRUE(control<QPushButton>(kMakeRom)->isDefault());
  EXPECT_TRUE(control<QPlainTextEdit>(kLog)->isReadOnly());
}

TEST_F(WindowTest, TabGoesThroughTheControlsInTemplateOrderSkippingFramesAndLog) {
  MainWindow& w = open_window();
  QStringList expected;
  for (const ControlTemplate& c : kMainWindowControls)
    if (c.kind != ControlKind::GroupBox && c.kind != ControlKind::LogField) expected << QString::number(c.id);
  // Then the run strip's Games button and the cartridge's choices, left to right (Cancel is disabled until a run
  // starts).
  expected << QString::fromLatin1(kGamesButtonName) << QString::fromLatin1(kCartSizeName)
           << QString::fromLatin1(kSplitName);
  QStringList seen;
  QWidget* start = control<QCheckBox>(kNumber);
  start->setFocus();
  // The application has no focus widget while none of its windows is active, and the loop below
  // uses the pointer without a test.
  ASSERT_EQ(QApplication::focusWidget(), start);
  for (int i = 0; i < expected.size(); ++i) {
    // The name is noted before Tab is pressed, so the list begins with the start control and the
    // last Tab has to lead back to it.
    seen << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(seen, expected);
  // Round the chain, back at the start.
  EXPECT_EQ(QApplication::focusWidget(), start);
  (void)w;
}

TEST_F(WindowTest, ClicksAndEditsAreInTheRecordAtOnce) {
  MainWindow& w = open_window();
  for (const SwitchCase& s : kSwitches) {
    click(s.id);
    EXPECT_EQ(w.settings().*s.field, !s.by_default) << s.caption;
    // The second click tests the way back and leaves the switch at its default.
    click(s.id);
    EXPECT_EQ(w.settings().*s.field, s.by_default) << s.caption;
  }
  for (const PathCase& p : kPaths) {
    const std::string typed = "typed " + std::to_string(p.id);
    type_into(p.id, typed);
    EXPECT_EQ(w.settings().*p.field, typed);
    // A single key must reach the record as well as a whole new text: for an identifier of 12,
    // "typed 12" becomes "typed 1".
    QTest::keyClick(control<QLineEdit>(p.id), Qt::Key_Backspace);
    EXPECT_EQ(w.settings().*p.field, typed.substr(0, typed.size() - 1));
  }
  // A path field holds at most 259 characters, the field as much as the record.
  type_into(kRomFile, std::string(300, 'x'));
  // Of the 300 characters typed the last 41 are dropped; field and record must agree on the
  // shortened text, or closing would store something the user never saw.
  EXPECT_EQ(w.settings().romfile, std::string(kPathFieldMax, 'x'));
  EXPECT_EQ(field(kRomFile), w.settings().romfile);
}

TEST_F(WindowTest, ValuesAnOperationChangesShowAtOnce) {
  MainWindow& w = open_window();
  // A change names one member of Settings: a switch through switch_field with its value in on, or
  // a path through path_field with its text in value.
  SettingChange splash_on;
  splash_on.switch_field = &Settings::usesplash;
  splash_on.on = true;
  SettingChange lookup_off;
  lookup_off.switch_field = &Settings::lookupname;
  lookup_off.on = false;
  SettingChange rompath;
  rompath.path_field = &Settings::rompath;
  rompath.value = "/somewhere/else/";
  // Each change is handed to the window directly, with no run behind it, and has to arrive in the
  // control and in the record.
  for (const SettingChange& c : {splash_on, lookup_off, rompath}) w.take_change(c);
  EXPECT_TRUE(control<QCheckBox>(kUseSplash)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(kLookupName)->isChecked());
  EXPECT_EQ(field(kRomPath), "/somewhere/else/");
  EXPECT_TRUE(w.settings().usesplash);
  EXPECT_FALSE(w.settings().lookupname);
  EXPECT_EQ(w.settings().rompath, "/somewhere/else/");
  // The values no change names are left as they are.
  EXPECT_FALSE(control<QCheckBox>(kNumber)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(kUseVars)->isChecked());
}

TEST_F(WindowTest, TypedRomFolderIsUsedAndARunRewritesItWithItsFinalSeparator) {
  MainWindow& w = open_window();
  const std::string roms = dir.file("my games");
  fixtures::make_dir(roms);
  // b.nes is written first, yet A.zip must be listed first: the list goes by name, not by the
  // order of creation.
  fixtures::write_text(roms + "/b.nes", "x");
  fixtures::write_text(roms + "/A.zip", "x");
  type_into(kRomPath, roms);
  EXPECT_EQ(w.settings().rompath, roms);
  clear_log();
  click(kListRoms);
  // The run logs the folder as it was typed, without a final separator; the field and the record
  // have gained one by the time the run is over.
  EXPECT_EQ(log_text(), "Listing roms in " + roms + "...........\r\nA.zip\r\nb.nes\r\nDone!\r\n");
  EXPECT_EQ(field(kRomPath), roms + "/");
  EXPECT_EQ(w.settings().rompath, roms + "/");
}

TEST_F(WindowTest, ClosingStoresTheSettingsFromTheRecord) {
  MainWindow& w = open_window();
  click(kPadSize);
  type_into(kTolvane, "my emulator.gba");
  // A copy, because the window and its record are gone when the file is compared.
  Settings expected = w.settings();
  click(kExit);
  process_deletions();
  ASSERT_TRUE(window.isNull());
  EXPECT_EQ(fixtures::read_text(ini()), format_settings(expected));
  // Comparing with format_settings would not show a change missing from both sides, so the stored
  // line is looked for itself. The line breaks around it make the match cover a whole line.
  EXPECT_NE(fixtures::read_text(ini()).find("\npadsize=1\n"), std::string::npos);
}

TEST_F(WindowTest, OpeningAndClosingKeepsValuesAsLongAsTheFieldsHoldWhole) {
  Settings s;
  // Two separators and 257 letters make exactly 259 characters, so the folder already ends in its
  // separator and still fits the field.
  s.rompath = "/" + std::string(kPathFieldMax - 2, 'r') + "/";
  s.emulator_image = std::string(kPathFieldMax, 't');
  s.romfile = std::string(kPathFieldMax, 'o');
  s.varsfile = std::string(kPathFieldMax, 'v');
  s.splashfile = std::string(kPathFieldMax, 's');
  const std::string text = format_settings(s);
  fixtures::write_text(ini(), text);
  open_window();
  for (const PathCase& p : kPaths) EXPECT_EQ(field(p.id), s.*p.field) << p.id;
  click(kExit);
  process_deletions();
  ASSERT_TRUE(window.isNull());
  // No value was edited, so the file must come back the same; a single character cut off by a
  // field would show here.
  EXPECT_EQ(fixtures::read_text(ini()), text);
}

// Each way of closing stores the settings once, when the window is destroyed. The settings file here is a folder,
// so each attempt to write it shows the warning box, which counts the writes.
TEST_F(WindowTest, ExitAndTheCloseBoxEachStoreTheSettingsOnce) {
  fixtures::make_dir(ini());
  // The second way closes the native window handle and so does not pass through the Exit button.
  const struct {
    const char* name;
    void (*close)(WindowTest&);
  } ways[] = {
      {"Exit", [](WindowTest& t) { t.click(kExit); }},
      {"close box", [](WindowTest& t) { t.window->windowHandle()->close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // Starts each way with an empty record of dialogs; a warning left from the first would make
    // the count for the second 2.
    dialogs = {};
    open_window();
    way.close(*this);
    // Looked at before and after the deletion, the count tells a write at closing from the one at
    // destruction.
    EXPECT_TRUE(dialogs.warnings.empty()) << "written before the window was destroyed";
    process_deletions();
    EXPECT_TRUE(window.isNull()) << "the window stays after closing";
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].text, "Unable To Save INI File");
    EXPECT_EQ(dialogs.warnings[0].caption, "Error");
  }
}

TEST_F(WindowTest, EscapeStartsNothing) {
  MainWindow& w = open_window();
  const std::string before = log_text();
  // An initializer list needs one element type, hence the casts. The window itself, a check box
  // and the default button are tried in turn.
  for (QWidget* target : {static_cast<QWidget*>(&w), static_cast<QWidget*>(control<QCheckBox>(kNumber)),
                          static_cast<QWidget*>(control<QPushButton>(kMakeRom))}) {
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
  }
  process_deletions();
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(log_text(), before);
  // The settings are stored when the window closes, so a missing file shows that no close took
  // place.
  EXPECT_FALSE(fixtures::file_exists(ini()));
}

// Every button but the choosers' ".." has a mnemonic: Alt and its letter press that button and no other.
TEST_F(WindowTest, EachButtonsMnemonicPressesItAndNoOther) {
  // An empty ROM folder, so that each run ends at once; a readme, which Help opens.
  const std::string roms = dir.file("roms");
  fixtures::make_dir(roms);
  fixtures::write_text(ini(), "rompath=" + roms + "\n");
  fixtures::write_text(dir.file("readme.txt"), "help text\n");
  MainWindow& w = open_window();
  // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to them and can
  // grow.
  std::vector<std::pair<int, std::unique_ptr<QSignalSpy>>> spies;
  std::vector<const ControlTemplate*> with_mnemonic;
  for (const ControlTemplate& c : kMainWindowControls) {
    if (c.kind != ControlKind::PushButton && c.kind != ControlKind::DefaultButton) continue;
    auto* button = control<QPushButton>(c.id);
    ASSERT_NE(button, nullptr);
    spies.emplace_back(c.id, std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    // Checks both directions at once: a ".." button with a mnemonic fails, and so does any other
    // button without one.
    EXPECT_EQ(QKeySequence::mnemonic(button->text()).isEmpty(), std::string_view(c.caption) == "..") << c.caption;
    if (!QKeySequence::mnemonic(button->text()).isEmpty()) with_mnemonic.push_back(&c);
  }
  ASSERT_EQ(with_mnemonic.size(), 9u);
  // Exit last: it closes the window.
  std::stable_partition(with_mnemonic.begin(), with_mnemonic.end(),
                        [](const ControlTemplate* c) { return c->id != kExit; });
  for (const ControlTemplate* c : with_mnemonic) {
    SCOPED_TRACE(c->caption);
    const QKeySequence keys = QKeySequence::mnemonic(control<QPushButton>(c->id)->text());
    ASSERT_EQ(keys.count(), 1);
    // The key goes to the window and not to the button, so that the button has to be found by its
    // mnemonic.
    QTest::keyClick(&w, keys[0].key(), keys[0].keyboardModifiers());
    // A mnemonic clicks its button as the mouse does, after the button has been shown pressed for a moment.
    QSignalSpy* pressed = nullptr;
    for (auto& [id, spy] : spies)
      if (id == c->id) pressed = spy.get();
    // Exit can take the window away during the wait, so a null window ends it too.
    EXPECT_TRUE(window_test::wait_until([&] { return pressed->count() > 0 || window.isNull(); }));
    wait_for_run();
    for (auto& [id, spy] : spies) {
      // The ".." buttons are counted as well, so a stray press of any push button in the template
      // shows. Clearing each spy lets the next round start from 0.
      EXPECT_EQ(spy->count(), id == c->id ? 1 : 0) << id;
      spy->clear();
    }
  }
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{program_folder() + "readme.txt"});
  // A single request for a file in the whole round, and one for saving: the ".." buttons were not
  // pressed.
  ASSERT_EQ(dialogs.file_requests.size(), 1u);
  EXPECT_TRUE(dialogs.file_requests[0].save);
  process_deletions();
  EXPECT_TRUE(window.isNull()) << "Alt+X did not close the window";
}

// F1 is Help and Ctrl+Q is Exit, wherever the focus is. (Ctrl+Q during a run: the closing tests of the runs.)
TEST_F(WindowTest, F1OpensHelpAndTheQuitKeyClosesTheWindow) {
  fixtures::write_text(dir.file("readme.txt"), "help text\n");
  open_window();
  // A text field handles many keys itself, so the shortcut is tried there first and then the other
  // one from a check box.
  control<QLineEdit>(kRomPath)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{program_folder() + "readme.txt"});
  control<QCheckBox>(kNumber)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
  process_deletions();
  EXPECT_TRUE(window.isNull()) << "Ctrl+Q did not close the window";
}

TEST_F(WindowTest, EnterPressesOnlyTheButtonThatHasTheFocus) {
  const std::string roms = dir.file("roms");
  fixtures::make_dir(roms);
  fixtures::write_text(ini(), "rompath=" + roms + "\n");
  MainWindow& w = open_window();
  auto* number = control<QCheckBox>(kNumber);
  number->setFocus();
  // Make Rom is the default button, which Enter in another control would press in an ordinary
  // dialog. The ini file exists, so the log starts out empty and any text in it would come from a
  // run. The check box must not be switched by the key either.
  QTest::keyClick(number, Qt::Key_Return);
  QTest::keyClick(control<QLineEdit>(kRomPath), Qt::Key_Enter);
  EXPECT_FALSE(w.run_going()) << "Enter outside a button started something";
  EXPECT_EQ(log_text(), "") << "Enter outside a button started something";
  EXPECT_FALSE(w.settings().number);

  auto* list = control<QPushButton>(kListRoms);
  list->setFocus();
  // The button with the focus takes the key, though Make Rom remains the default.
  QTest::keyClick(list, Qt::Key_Return);
  wait_for_run();
  // This folder came from the ini file, where reading it added the final separator, so the log
  // shows "/" here, unlike for a typed folder.
  EXPECT_EQ(log_text(), "Listing roms in " + roms + "/...........\r\nNo roms found in dir\r\nDone!\r\n");
}

TEST_F(WindowTest, TheLogFieldShowsEachMessageAtOnceAndScrollsToTheNewest) {
  open_window();
  auto* log = control<QPlainTextEdit>(kLog);
  clear_log();
  EXPECT_EQ(log->toPlainText(), "");
  std::string expected;
  for (int i = 0; i < 60; ++i) {
    log_message("Line %d of the log\r\n", i);
    expected += "Line " + std::to_string(i) + " of the log\r\n";
    // Compared right after each message, so a field that caught up only at the end of the loop
    // would fail.
    ASSERT_EQ(log->toPlainText(), as_displayed(expected));
  }
  // Messages that begin with their own line break and a lone LF.
  log_message("\r\nafter a blank line\r\n");
  log_append("lone\nfeed\r\n");
  expected += "\r\nafter a blank line\r\nlone\nfeed\r\n";
  EXPECT_EQ(log->toPlainText(), as_displayed(expected));
  // The newest line is in view at once, at the bottom of the field.
  QScrollBar* bar = log->verticalScrollBar();
  // A maximum of 0 would mean that all lines fit, and the next check would then pass without any
  // scrolling.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTextCursor end(log->document());
  end.movePosition(QTextCursor::End);
  // The bar could stand at its end with the last line still cut off; the cursor's rectangle at the
  // end of the text must lie wholly inside the viewport.
  EXPECT_TRUE(log->viewport()->rect().contains(log->cursorRect(end)));

  click(kClearLog);
  EXPECT_EQ(log_text(), "");
  EXPECT_EQ(log->toPlainText(), "");
}

// Each window has a log of its own: what another window logged is not in it.
TEST_F(WindowTest, EachWindowHasALogOfItsOwn) {
  open_window();
  log_message("in the first window\r\n");
  // Opened while the first window is still there, so its message about the missing file has to go
  // into its own log and must not appear a second time in the first.
  MainWindow second(ini());
  EXPECT_EQ(second.log_text(), "\r\nThe ini file " + ini() + " not found, using default settings\r\n");
  EXPECT_EQ(log_text(), "\r\nThe ini file " + ini() + " not found, using default settings\r\nin the first window\r\n");
}

// Drag and drop events as the desktop sends them, carrying the given local paths.
bool drop_paths(QWidget* target, const std::vector<std::string>& paths) {
  // The events keep a pointer to this data. sendEvent delivers them before it returns, so an
  // object on the stack lives long enough; posted events would outlive it.
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data.setUrls(urls);
  const QPointF at(5, 5);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // No drop follows an enter event that was refused, so false means that either of the two events
  // was turned down.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

TEST_F(WindowTest, AFolderDroppedAnywhereOnTheWindowBecomesTheRomFolder) {
  MainWindow& w = open_window();
  const std::string games = dir.file("dropped games");
  fixtures::make_dir(games);
  const std::string file = dir.file("a file.nes");
  fixtures::write_text(file, "x");

  struct Case {
    const char* where;
    QWidget* target;
  };
  // In a scroll area the viewport receives the drag events, so the log field is tried through it.
  // A text field could insert a dropped address as text, which is why the emulator field must keep
  // its value below.
  const Case cases[] = {
      {"window", &w},
      {"ROM folder field", control<QLineEdit>(kRomPath)},
      {"emulator field", control<QLineEdit>(kTolvane)},
      {"log field", control<QPlainTextEdit>(kLog)->viewport()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Puts a known folder back for each target; otherwise the second one would find the dropped
    // folder already set and prove nothing.
    SettingChange before;
    before.path_field = &Settings::rompath;
    before.value = "/before/";
    w.take_change(before);
    // A file is no folder: the drop is refused and nothing changes.
    EXPECT_FALSE(drop_paths(c.target, {file}));
    EXPECT_EQ(w.settings().rompath, "/before/");
    // A folder given with a final separator comes as the folder chooser gives it, without one.
    EXPECT_TRUE(drop_paths(c.target, {file, games + "/"}));
    // The file comes first in the dropped list, so the folder has to be picked out from among the
    // paths.
    EXPECT_EQ(w.settings().rompath, games);
    EXPECT_EQ(field(kRomPath), games);
    EXPECT_EQ(field(kTolvane), "tolvane.gba");
  }
  clear_log();
  click(kListRoms);
  // A dropped folder is treated like a typed one: logged without a final separator, which the run
  // then adds to the field.
  EXPECT_EQ(log_text(), "Listing roms in " + games + "...........\r\nNo roms found in dir\r\nDone!\r\n");
  EXPECT_EQ(field(kRomPath), games + "/");
}

}  // namespace
