// Help: the readme opened with the desktop's program, or the warning box and the about text when it is missing.
#include "ui/window/help.h"

#include <sys/stat.h>

#include <cstdlib>

#include "settings/program_dir.h"
#include "version.h"
#include "ui/window/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using window_test::WindowTest;

const std::string kAboutText =
    "Tolvane Menu Maker Version " TOLVMM_VERSION_SHORT "\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\nLatest version at\r\n"
    "https://tolvane.example.org/menumaker\r\n";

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

TEST_F(WindowTest, HelpWhoseReadmeTheDesktopCannotOpenSaysSo) {
  fixtures::write_text(dir.file("readme.txt"), "help text\n");
  open_window();
  dialogs.opens = false;
  const std::string before = log_text();
  click(control_id::kHelp);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.warnings[0].text, "Unable To Open Readme.txt help file");
  EXPECT_EQ(dialogs.warnings[0].caption, "Error");
  EXPECT_EQ(log_text(), before);
}

TEST(DesktopOpenerTest, ADocumentIsOpenedOnlyWhenTheOpenerCanBeStarted) {
  fixtures::TempDir dir;
  fixtures::write_text(dir.file("readme.txt"), "help text\n");
  // A folder with an opener that takes the document and does nothing, and one without any.
  fixtures::make_dir(dir.file("with"));
  fixtures::make_dir(dir.file("without"));
  fixtures::write_text(dir.file("with/xdg-open"), "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(::chmod(dir.file("with/xdg-open").c_str(), 0755), 0);
  const char* saved = std::getenv("PATH");
  const std::string path = saved != nullptr ? saved : "";
  bool opened[2] = {};
  for (int i = 0; i < 2; ++i) {
    ::setenv("PATH", dir.file(i == 0 ? "with" : "without").c_str(), 1);
    opened[i] = desktop_dialogs(nullptr).open_document(dir.file("readme.txt"));
  }
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(opened[0]);
  EXPECT_FALSE(opened[1]);
}

TEST(WindowBuildTest, PutsTheReadmeBesideTheProgram) {
  const std::string program = TOLVMMW_PATH;
  const std::string beside = program.substr(0, program.rfind('/') + 1) + "readme.txt";
  ASSERT_TRUE(fixtures::file_exists(beside));
  EXPECT_EQ(fixtures::read_text(beside), fixtures::read_text(TOLVMM_README_SOURCE));
}

}  // namespace
