// The ".." buttons: which chooser each asks for, what a choice and a cancel do; and the Qt choosers themselves.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/control_template.h"
#include "ui/window/desktop_dialogs.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using namespace control_id;
using window_test::WindowTest;

// One row ties a browse button to the field it fills, the Settings member behind that field and
// the filter the request must carry. The pointer to member lets a single loop read whichever
// setting the row names.
struct FileButtonCase {
  int button;
  int field;
  std::string Settings::*setting;
  const char* description;
  const char* pattern;
};
// kRomPathBrowse has no row here because it asks for a folder, which the dialogs record in
// folder_prompts and not in file_requests.
const FileButtonCase kFileButtons[] = {
    {kSplashBrowse, kSplashFile, &Settings::splashfile, "Splash File (*.raw)", "*.raw"},
    {kTolvaneBrowse, kTolvane, &Settings::emulator_image, "Tolvane Rom (*.gba)", "*.gba"},
    {kRomFileBrowse, kRomFile, &Settings::romfile, "Tolvane Menu Rom (*.gba)", "*.gba"},
    {kVarsBrowse, kVarsFile, &Settings::varsfile, "Tolvane Variables List (*.txt)", "*.txt"},
};

TEST_F(WindowTest, EachFileButtonAsksWithItsFilterAndTakesTheChoice) {
  MainWindow& w = open_window();
  for (const FileButtonCase& c : kFileButtons) {
    SCOPED_TRACE(c.description);
    // Read from the window, not assumed empty: varsfile, for one, already holds a name in a fresh
    // window.
    const std::string before = w.settings().*c.setting;

    // Both lines undo what the previous row left behind. Without the clear the count below would
    // include older requests, and without the reset the click would take the last answer and not
    // act as a cancel.
    dialogs.file_requests.clear();
    dialogs.answer.reset();
    click(c.button);
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0].title, "");
    EXPECT_EQ(dialogs.file_requests[0].filter.description, c.description);
    EXPECT_EQ(dialogs.file_requests[0].filter.pattern, c.pattern);
    EXPECT_EQ(field(c.field), before) << "cancel changed the field";
    EXPECT_EQ(w.settings().*c.setting, before) << "cancel changed the record";

    // A name that does not exist yet, without extension, is taken as it is.
    const std::string chosen = dir.file("new name " + std::to_string(c.button));
    dialogs.answer = chosen;
    click(c.button);
    EXPECT_EQ(field(c.field), chosen);
    EXPECT_EQ(w.settings().*c.setting, chosen);

    // A path that would not fit the field is refused like a cancel.
    dialogs.answer = "/" + std::string(kPathFieldMax, 'p');
    // The answer is one character longer than kPathFieldMax, a slash and then kPathFieldMax
    // letters. The setting must still hold the name chosen above, not a shortened path.
    click(c.button);
    EXPECT_EQ(w.settings().*c.setting, chosen);
  }
  // The loop never clears folder_prompts, so this one check covers the clicks of every row.
  EXPECT_TRUE(dialogs.folder_prompts.empty());
}

TEST_F(WindowTest, EveryChooserStartsAtItsFieldsValue) {
  MainWindow& w = open_window();
  const std::string games = dir.file("games");
  // Changes a setting through take_change, without typing in the window. The parameter called
  // field is a Settings member, not a control identifier.
  const auto set_path = [&](std::string Settings::*field, const std::string& value) {
    SettingChange change;
    change.path_field = field;
    change.value = value;
    w.take_change(change);
  };
  set_path(&Settings::rompath, games + "/");
  set_path(&Settings::splashfile, "pictures/title.raw");  // beside the program, as a run reads it
  set_path(&Settings::emulator_image, "/elsewhere/tolvane.gba");
  set_path(&Settings::romfile, "");
  // With no answer each chooser is cancelled, so no click below can alter the starting value that
  // a later case expects.
  dialogs.answer.reset();

  click(kRomPathBrowse);
  ASSERT_EQ(dialogs.folder_starts.size(), 1u);
  EXPECT_EQ(dialogs.folder_starts[0], games + "/");
  // A relative path is joined to the program's folder, an absolute one is passed on as it is, and
  // an empty one stays empty and does not turn into the program's folder. varsfile was not set
  // above, so its row expects the name a fresh window holds.
  const struct {
    int button;
    std::string start;
  } cases[] = {
      {kSplashBrowse, program_folder() + "pictures/title.raw"},
      {kTolvaneBrowse, "/elsewhere/tolvane.gba"},
      {kRomFileBrowse, ""},  // an empty field: where the desktop likes
      {kVarsBrowse, program_folder() + "TolvaneVarsList.txt"},
  };
  for (const auto& c : cases) {
    dialogs.file_requests.clear();
    click(c.button);
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0].start, c.start) << c.button;
    EXPECT_FALSE(dialogs.file_requests[0].save);
  }
  // Cancelled, each field kept its value as typed.
  EXPECT_EQ(w.settings().splashfile, "pictures/title.raw");
  // The chooser was given the full path, but that is only a starting point: the field must keep
  // the relative text.
  EXPECT_EQ(field(kSplashFile), "pictures/title.raw");
}

TEST_F(WindowTest, TheFolderButtonAsksForTheRomPathAndARunAddsTheSeparator) {
  MainWindow& w = open_window();
  const std::string games = dir.file("games");
  fixtures::make_dir(games);
  fixtures::write_text(games + "/one.nes", "x");

  click(kRomPathBrowse);
  ASSERT_EQ(dialogs.folder_prompts.size(), 1u);
  EXPECT_EQ(dialogs.folder_prompts[0], "Choose Rom Path");
  // No answer has been set yet, so the first click is a cancel and the starting value, the
  // program's folder, must survive it.
  EXPECT_EQ(field(kRomPath), program_folder());
  EXPECT_EQ(w.settings().rompath, program_folder());

  dialogs.answer = games;
  click(kRomPathBrowse);
  // The choice is stored without a trailing separator. Only the List Roms run below adds it to the
  // field, while its log line names the folder without one.
  EXPECT_EQ(field(kRomPath), games);
  EXPECT_EQ(w.settings().rompath, games);
  clear_log();
  click(kListRoms);
  EXPECT_EQ(log_text(), "Listing roms in " + games + "...........\r\none.nes\r\nDone!\r\n");
  EXPECT_EQ(field(kRomPath), games + "/");
  EXPECT_TRUE(dialogs.file_requests.empty());
}

// The Qt realisations, answered by the test the moment they show.
void when_shown(std::function<void(QWidget*)> act) {
  // A modal dialog blocks its caller, so the action has to be queued before the dialog is opened.
  // The zero timer then fires from the dialog's own event loop. The action is copied into the
  // timer because it outlives this call; what it captures by reference must live until the dialog
  // has closed.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr) {
      act(modal);
    } else {
      ADD_FAILURE() << "no dialog was shown";
    }
  });
}

// Runs the real choosers without a parent window. Each test first queues its answer with
// when_shown and then makes the blocking call; in the other order the call would wait for a user.
class DesktopDialogsTest : public ::testing::Test {
 protected:
  Desktop desktop = desktop_dialogs(nullptr);
  fixtures::TempDir dir;
};

TEST_F(DesktopDialogsTest, TheFileChooserTakesANewNameAsTypedWithoutQuestion) {
  const std::string existing = dir.file("old.txt");
  fixtures::write_text(existing, "x");
  struct Case {
    std::string title;
    std::string answer;
  };
  // The last case names a file that exists: this chooser must return it without asking about
  // replacement, unlike the save chooser.
  const Case cases[] = {{"Save As", dir.file("new log")}, {"", dir.file("new.gba")}, {"", existing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    QString title, filter;
    bool open_mode = false;
    when_shown([&](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      title = chooser->windowTitle();
      filter = chooser->nameFilters().join(';');
      open_mode = chooser->acceptMode() == QFileDialog::AcceptOpen && chooser->testOption(QFileDialog::DontConfirmOverwrite);
      chooser->selectFile(QString::fromStdString(c.answer));
      // QFileDialog declares accept() protected, so it is called through QDialog, where it is
      // public. The call is virtual, so the file dialog's own checks still run.
      static_cast<QDialog*>(chooser)->accept();
    });
    std::string path;
    ASSERT_TRUE(desktop.pick_file(c.title, {"LogFile (*.txt)", "*.txt"}, path));
    EXPECT_EQ(path, c.answer);
    EXPECT_EQ(title.toStdString(), c.title);
    EXPECT_EQ(filter, QStringLiteral("LogFile (*.txt)"));
    EXPECT_TRUE(open_mode);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a question was left open";
  }
}

// The save chooser's button, as the user reads it.
QString accept_button_text(QFileDialog* chooser) {
  auto* buttons = chooser->findChild<QDialogButtonBox*>();
  if (buttons == nullptr) return {};
  for (QAbstractButton* b : buttons->buttons())
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return b->text().remove(QLatin1Char('&'));
  return {};
}

TEST_F(DesktopDialogsTest, TheSaveChooserSaysSaveAndAsksBeforeReplacingAFile) {
  const std::string existing = dir.file("old log.txt");
  fixtures::write_text(existing, "x");
  struct Case {
    std::string answer;
    bool exists;
    QMessageBox::StandardButton reply;  // to the question, when there is one
    bool chosen;
  };
  // A new name is taken without a question, so its reply is never used. The existing file appears
  // twice, once for each reply.
  const Case cases[] = {
      {dir.file("new log"), false, QMessageBox::NoButton, true},
      {existing, true, QMessageBox::Yes, true},
      {existing, true, QMessageBox::No, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + (c.reply == QMessageBox::No ? " (not replaced)" : ""));
    QString button;
    bool save_mode = false;
    bool asked = false;
    bool still_open = false;
    when_shown([&](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      save_mode = chooser->acceptMode() == QFileDialog::AcceptSave;
      button = accept_button_text(chooser);
      chooser->selectFile(QString::fromStdString(c.answer));
      // This second action must be queued before accept(), which does not return until the
      // question is answered. For a new name no question comes, and the action would find the
      // wrong dialog or none.
      if (c.exists) {
        when_shown([&](QWidget* question) {
          auto* box = qobject_cast<QMessageBox*>(question);
          ASSERT_NE(box, nullptr);
          asked = true;
          box->button(c.reply)->click();
        });
      }
      static_cast<QDialog*>(chooser)->accept();
      // Not replacing leaves the chooser open for another name; the user then cancels it.
      still_open = chooser->isVisible();
      // Without this the chooser would stay open after a No and pick_save_file would never return.
      if (still_open) chooser->reject();
    });
    std::string path;
    EXPECT_EQ(desktop.pick_save_file("Save As", {"LogFile (*.txt)", "*.txt"}, path), c.chosen);
    EXPECT_TRUE(save_mode);
    EXPECT_EQ(button, QStringLiteral("Save"));
    EXPECT_EQ(asked, c.exists);
    EXPECT_EQ(still_open, !c.chosen);
    if (c.chosen) {
      EXPECT_EQ(path, c.answer);
    }
    // Holds even after Yes: the chooser only returns the name, and replacing the contents is left
    // to the caller.
    EXPECT_EQ(fixtures::read_text(existing), "x") << "the chooser wrote the file";
  }
}

TEST_F(DesktopDialogsTest, ChoosersStartAtTheirFieldOrItsNearestFolderThatExists) {
  const std::string games = dir.file("games");
  fixtures::make_dir(games);
  fixtures::write_text(games + "/menu.gba", "x");
  // A start that is gone is followed upwards to a folder that exists: games/gone/deeper goes past
  // games/gone to games. A missing file in an existing folder is still proposed by name. An empty
  // selected means the proposal is not checked.
  const struct {
    const char* name;
    bool folder;
    std::string start;
    std::string directory;
    std::string selected;  // file choosers: the name proposed
  } cases[] = {
      {"the ROM folder", true, games + "/", games, ""},
      {"a ROM folder that is gone", true, games + "/gone/deeper", games, ""},
      {"a file", false, games + "/menu.gba", games, games + "/menu.gba"},
      {"a file not made yet", false, games + "/new.gba", games, games + "/new.gba"},
      {"a file in a folder that is gone", false, games + "/gone/menu.gba", games, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString directory, selected;
    when_shown([&](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      directory = chooser->directory().absolutePath();
      // value(0) gives an empty string when nothing is selected, where indexing an empty list
      // would be out of range.
      if (!c.folder) selected = chooser->selectedFiles().value(0);
      chooser->reject();
    });
    // The same string carries the start in and the choice out, so it is set afresh for each case.
    std::string path = c.start;
    if (c.folder) {
      EXPECT_FALSE(desktop.pick_folder("Choose Rom Path", path));
    } else {
      EXPECT_FALSE(desktop.pick_file("", {"Tolvane Menu Rom (*.gba)", "*.gba"}, path));
    }
    EXPECT_EQ(directory.toStdString(), c.directory);
    if (!c.selected.empty()) {
      EXPECT_EQ(selected.toStdString(), c.selected);
    }
  }
}

TEST_F(DesktopDialogsTest, CancellingAChooserGivesNothing) {
  std::string path = "unchanged";
  when_shown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(desktop.pick_file("", {"Splash File (*.raw)", "*.raw"}, path));
  // Each queued action answers one dialog only, so the second chooser needs its own.
  when_shown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(desktop.pick_folder("Choose Rom Path", path));
  EXPECT_EQ(path, "unchanged");
}

TEST_F(DesktopDialogsTest, TheFolderChooserShowsThePromptAndGivesTheFolderWithoutSeparator) {
  const std::string games = dir.file("games");
  fixtures::make_dir(games);
  QString title;
  when_shown([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    title = chooser->windowTitle();
    // The chooser is moved to the parent folder first, so that games is an entry to select in it
    // and not the folder already open.
    chooser->setDirectory(QString::fromStdString(dir.path()));
    chooser->selectFile(QString::fromStdString(games));
    static_cast<QDialog*>(chooser)->accept();
  });
  std::string path;
  ASSERT_TRUE(desktop.pick_folder("Choose Rom Path", path));
  EXPECT_EQ(title, QStringLiteral("Choose Rom Path"));
  EXPECT_EQ(path, games);
}

TEST_F(DesktopDialogsTest, WarningsAreWarningBoxesWithTheCaption) {
  QString text, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  when_shown([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    caption = box->windowTitle();
    icon = box->icon();
    // warning() blocks like the choosers do, so the box is closed here, after its text, caption
    // and icon have been copied out.
    box->accept();
  });
  desktop.warning("Unable To Save File", "Error");
  EXPECT_EQ(text, QStringLiteral("Unable To Save File"));
  EXPECT_EQ(caption, QStringLiteral("Error"));
  EXPECT_EQ(icon, QMessageBox::Warning);
}

// Qt reads the patterns from the parentheses in a filter. A description that already ends in its
// pattern is passed on unchanged, while "Pictures" has "(*.raw)" added.
TEST(NameFilterTest, NameFiltersNameThePatternOnce) {
  EXPECT_EQ(qt_name_filter({"Splash File (*.raw)", "*.raw"}), QStringLiteral("Splash File (*.raw)"));
  EXPECT_EQ(qt_name_filter({"Pictures", "*.raw"}), QStringLiteral("Pictures (*.raw)"));
}

}  // namespace
