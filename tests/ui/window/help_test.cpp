// Help: the readme opened with the desktop's program (or shown in a window of its own when the desktop has none), or
// the warning box and the about text when it is missing.
#include "ui/window/help.h"

#include <sys/stat.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

#include "settings/program_dir.h"
#include "ui/control_template.h"
#include "ui/window/desktop_dialogs.h"
#include "ui/window/readme_window.h"
#include "version.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using window_test::WindowTest;

// Looks among the top-level widgets by object name, which also finds a readme window that has a
// parent. Hidden ones are passed over, and null means that none is showing.
QPlainTextEdit* readme_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QString::fromLatin1(kReadmeWindowName) && w->isVisible())
      return qobject_cast<QPlainTextEdit*>(w);
  return nullptr;
}

// The desktop's opener stood in by a script on PATH that exits with the status given; none at all for -1.
class DesktopOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_path_ = qgetenv("PATH"); }
  // PATH belongs to the whole process, so later tests need it back. A readme window left by a
  // failed check is deleted too, or the next readme_window() call would find it.
  void TearDown() override {
    qputenv("PATH", saved_path_);
    if (QWidget* w = readme_window()) delete w;
  }
  void use_opener(int status) {
    // A folder of its own for each: none holds an opener left by another.
    const std::string bin = dir.file("bin " + std::to_string(status));
    fixtures::make_dir(bin);
    if (status >= 0) {
      // The script writes its first argument to the file "asked", so the test can see which path
      // it was given, and then exits with the status under test.
      fixtures::write_text(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" > '" + dir.file("asked") + "'\nexit " +
                                                  std::to_string(status) + "\n");
      ::chmod((bin + "/xdg-open").c_str(), 0755);
    }
    // PATH is replaced, not extended, so an opener installed on the machine cannot be found. The
    // script still runs because it names its shell by full path and uses only commands built into
    // it.
    qputenv("PATH", QByteArray::fromStdString(bin));
  }
  fixtures::TempDir dir;
  QByteArray saved_path_;
};

const std::string kAboutText =
    "Tolvane Menu Maker Version " TOLVMM_VERSION_SHORT "\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\nLatest version at\r\n"
    "https://tolvane.example.org/menumaker\r\nMIT licence, copyright The Tolvane Menu Maker developers\r\n";

TEST_F(WindowTest, HelpOpensTheReadmeBesideTheProgram) {
  fixtures::write_text(dir.file("readme.txt"), "help text\n");
  open_window();
  const std::string before = log_text();
  click(control_id::kHelp);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(dialogs.opened[0], program_folder() + "readme.txt");
  EXPECT_TRUE(dialogs.warnings.empty());
  EXPECT_EQ(log_text(), before);
}

TEST_F(WindowTest, HelpWithoutReadmeWarnsAndAppendsTheAboutText) {
  open_window();
  // An earlier line in the log shows that the about text is added after it and does not replace
  // it.
  log_message("earlier\r\n");
  const std::string before = log_text();
  click(control_id::kHelp);
  EXPECT_TRUE(dialogs.opened.empty());
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.warnings[0].text, "Unable To Find Readme.txt help file");
  EXPECT_EQ(dialogs.warnings[0].caption, "Error");
  EXPECT_EQ(log_text(), before + kAboutText);
  EXPECT_EQ(about_text(), kAboutText);
}

TEST_F(WindowTest, HelpWhoseReadmeTheDesktopCannotOpenShowsItInAWindowOfItsOwn) {
  fixtures::write_text(dir.file("readme.txt"), "help text\n");
  open_window();
  dialogs.opens = false;
  const std::string before = log_text();
  click(control_id::kHelp);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_TRUE(dialogs.warnings.empty());
  QPlainTextEdit* shown = readme_window();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->toPlainText(), QStringLiteral("help text\n"));
  // As a child of the main window, the readme window is destroyed along with it.
  EXPECT_EQ(shown->parentWidget(), window.data());
  EXPECT_EQ(log_text(), before);
}

TEST_F(DesktopOpenerTest, TheOpenerIsStartedAndAReadmeItFindsNoProgramForIsShownInAWindowOfItsOwn) {
  const std::string readme = dir.file("readme.txt");
  fixtures::write_text(readme, "Tolvane Menu Maker\nhow to use it\n");
  // Status 0 starts the opener and shows no window. Status 3 also counts as started, so the call
  // returns true and the window follows once the script has failed. With no opener the call
  // returns false and shows nothing itself.
  const struct {
    const char* name;
    int status;  // of the desktop's opener; -1: there is none
    bool window;
  } cases[] = {
      {"the desktop opens it", 0, false},
      {"no program for text files", 3, true},
      // The caller then shows the readme itself (the window does, above).
      {"no opener at all", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_opener(c.status);
    // Otherwise the case with status 3 could pass on the file written in the case before it.
    std::remove(dir.file("asked").c_str());
    QPointer<QObject> opener;
    EXPECT_EQ(open_with_desktop(QString::fromStdString(readme), nullptr, &opener), c.status >= 0);
    // The return value tells only whether the opener was started; its exit status comes later. The
    // QPointer turns null when the opener object is destroyed, so the window is looked for only
    // after that.
    ASSERT_TRUE(window_test::wait_until([&] { return opener.isNull(); })) << "the opener never answered";
    if (c.status >= 0) {
      EXPECT_EQ(fixtures::read_text(dir.file("asked")), readme + "\n");
    }
    QPlainTextEdit* shown = readme_window();
    ASSERT_EQ(shown != nullptr, c.window);
    if (shown != nullptr) {
      EXPECT_EQ(shown->toPlainText(), QStringLiteral("Tolvane Menu Maker\nhow to use it\n"));
      EXPECT_TRUE(shown->isReadOnly());
      EXPECT_EQ(shown->windowTitle(), QStringLiteral("readme.txt"));
      // The next case expects no window and would otherwise find this one.
      delete shown;
    }
  }
}

TEST(WindowBuildTest, PutsTheReadmeBesideTheProgram) {
  const std::string program = TOLVMMW_PATH;
  // Keeps everything up to and including the last slash, so "out/program" gives "out/readme.txt".
  const std::string beside = program.substr(0, program.rfind('/') + 1) + "readme.txt";
  ASSERT_TRUE(fixtures::file_exists(beside));
  EXPECT_EQ(fixtures::read_text(beside), fixtures::read_text(TOLVMM_README_SOURCE));
}

}  // namespace
