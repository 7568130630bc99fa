// Help: the readme opened with the desktop's program, or the warning box and the about text when it is missing.
#include "ui/window/help.h"

#include "settings/program_dir.h"
#include "ui/control_template.h"
#include "ui/log.h"
#include "window_fixture.h"

namespace {

using window_test::WindowTest;

const std::string kAboutText =
    "Tolvane Menu Maker Version 1.0\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\nLatest version at\r\n"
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

TEST(WindowBuild, PutsTheReadmeBesideTheProgram) {
  const std::string program = TOLVMMW_PATH;
  const std::string beside = program.substr(0, program.rfind('/') + 1) + "readme.txt";
  ASSERT_TRUE(fixtures::file_exists(beside));
  EXPECT_EQ(fixtures::read_text(beside), fixtures::read_text(TOLVMM_README_SOURCE));
}

}  // namespace
