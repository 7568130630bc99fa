// tolvmmw.exe's Games list driven from outside: opened over a List Menu run, edited by mouse and keys, saved, kept in
// the window's own settings file, and taken by Make Rom as `tolvmm make --games` takes the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "builder/games_file.h"
#include "dialog_driver.h"
#include "program_test.h"
#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#include "support/fixtures.h"
#include "ui/control_template.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/games_dialog.h"
#include "ui/window_texts.h"

namespace {

using namespace tolvmm;
using namespace control_id;

class GamesListTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    fixtures::make_dir(roms);
    using fixtures::make_ines;
    const fixtures::Bytes cave = make_ines(4, 8, 4, 12);
    fixtures::write_file(roms + "\\Cave Runner (PD).nes", cave);
    fixtures::write_file(roms + "\\Odd Mapper (PD).nes", make_ines(5, 2, 1, 13));
    fixtures::make_zip(roms + "\\Rocket Loop (PD).zip", {{"Rocket Loop (PD).nes", make_ines(1, 1, 1, 14)}});
    fixtures::write_file(roms + "\\Star Garden (PD) [!].nes", make_ines(0, 2, 1, 11));
    fixtures::write_file(dir.file("emulator.gba"), fixtures::make_bytes(3001, 1));
    fixtures::write_text(dir.file("vars.txt"), "Tolvane variables list\r\n- Sprite following Variables\r\n" +
                                                   fixtures::crc_hex_after_header(cave) + "|Cave Runner Deluxe|2|0\r\n");
    fixtures::write_text(ini, "number=1\nrompath=" + roms + "\\\ntolvane=" + dir.file("emulator.gba") + "\nromfile=" +
                                  dir.file("menu.gba") + "\nvarsfile=" + dir.file("vars.txt") + "\nsplashfile=" +
                                  dir.file("no splash.raw") + "\n");
  }

  void open() {
    std::string error;
    ASSERT_TRUE(dialog.launch(program, error)) << error;
  }

  // The Games button, and the list once its run has ended; null when it did not come.
  HWND open_list() {
    if (!dialog.click_now(win32::kGamesButtonId) || !dialog.wait_for_run_end()) return nullptr;
    return dialog.wait_for_dialog(ui::kGamesCaption);
  }

  static void close_list(HWND list) {
    driver::press(list, win32::kGamesCloseId);
    ASSERT_TRUE(driver::wait_until_gone(list));
  }

  // The rows as the view shows them: "Title" for a game that is in, "-Title" for one that is out.
  static std::vector<std::string> rows(const driver::RemoteList& view) {
    std::vector<std::string> out;
    for (int i = 0; i < view.count(); ++i) out.push_back((view.checked(i) ? "" : "-") + view.text(i, 0));
    return out;
  }

  // Waits (bounded) until the rows are as expected: what was posted to the view has been taken up by then.
  static std::vector<std::string> rows_once(const driver::RemoteList& view, const std::vector<std::string>& expected) {
    std::vector<std::string> now;
    for (int i = 0; i < 200 && (now = rows(view)) != expected; ++i) ::Sleep(20);
    return now;
  }

  // The middle of a row's File column, clear of its check box and of its title.
  static POINT file_point(const driver::RemoteList& view, int item) {
    const RECT r = view.item_rect(item, LVIR_BOUNDS);
    const RECT label = view.item_rect(item, LVIR_LABEL);
    return POINT{label.right + 20, (r.top + r.bottom) / 2};
  }

  std::string window_ini() const { return dir.file("appdata\\tolvmm\\window.ini"); }

};

using Rows = std::vector<std::string>;

TEST_F(GamesListTest, UncheckRetitleReorderSaveAndMakeRomTakesTheFile) {
  open();
  const HWND list = open_list();
  ASSERT_NE(list, nullptr) << "no Games list";
  const driver::RemoteList view(::GetDlgItem(list, win32::kGamesListId));
  ASSERT_TRUE(view.ready());
  // The menu's games in menu order; the database's name only where it differs from the file's.
  ASSERT_EQ(rows(view), (Rows{"Cave Runner Deluxe", "Odd Mapper", "Rocket Loop", "Star Garden"}));
  EXPECT_EQ(view.text(0, win32::kFileColumn), "Cave Runner (PD).nes");
  EXPECT_EQ(view.text(0, win32::kDatabaseColumn), "Cave Runner Deluxe");
  EXPECT_EQ(view.text(1, win32::kDatabaseColumn), "");
  EXPECT_EQ(view.text(3, win32::kSizeColumn), std::to_string(16 + 2 * 16384 + 8192));
  const std::string all = driver::window_text(::GetDlgItem(list, win32::kGamesTotalId));
  EXPECT_EQ(all.rfind("4 of 4 games, ", 0), 0u) << all;

  // Odd Mapper out by a click on its check box; Star Garden out and in again by the space key, the row staying chosen
  // (the key types a space too, which the list looks for among the titles).
  const POINT box = view.check_box_point(1);
  ASSERT_GE(box.x, 0) << "no check box in the row";
  driver::post_click(view.window(), box);
  EXPECT_EQ(rows_once(view, Rows{"Cave Runner Deluxe", "-Odd Mapper", "Rocket Loop", "Star Garden"}),
            (Rows{"Cave Runner Deluxe", "-Odd Mapper", "Rocket Loop", "Star Garden"}));
  view.select(3);
  driver::post_key(view.window(), VK_SPACE);
  EXPECT_EQ(rows_once(view, Rows{"Cave Runner Deluxe", "-Odd Mapper", "Rocket Loop", "-Star Garden"})[3],
            "-Star Garden");
  EXPECT_EQ(view.selected(), 3);
  driver::post_key(view.window(), VK_SPACE);
  EXPECT_EQ(rows_once(view, Rows{"Cave Runner Deluxe", "-Odd Mapper", "Rocket Loop", "Star Garden"})[3],
            "Star Garden");
  EXPECT_EQ(view.selected(), 3);
  // Typed letters go to the title that starts with them (typed after a pause: letters typed in quick succession are
  // looked for together, the spaces above among them).
  ::Sleep(800);
  driver::post_char(view.window(), L'r');
  for (int i = 0; i < 100 && view.selected() != 2; ++i) ::Sleep(20);
  EXPECT_EQ(view.selected(), 2);
  const std::string edited_total = driver::window_text(::GetDlgItem(list, win32::kGamesTotalId));
  EXPECT_EQ(edited_total.rfind("3 of 4 games, ", 0), 0u) << edited_total;

  // Rocket Loop retitled in place: F2, the new title typed, Enter.
  view.select(2);
  driver::post_key(view.window(), VK_F2);
  HWND edit = nullptr;
  for (int i = 0; i < 200 && edit == nullptr; ++i) {
    edit = reinterpret_cast<HWND>(::SendMessageW(view.window(), LVM_GETEDITCONTROL, 0, 0));
    if (edit == nullptr) ::Sleep(20);
  }
  ASSERT_NE(edit, nullptr) << "F2 began no edit";
  EXPECT_EQ(driver::window_text(edit), "Rocket Loop");
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Loop the Rocket"));
  driver::post_key(edit, VK_RETURN);
  ASSERT_EQ(rows_once(view, Rows{"Cave Runner Deluxe", "-Odd Mapper", "Loop the Rocket", "Star Garden"}),
            (Rows{"Cave Runner Deluxe", "-Odd Mapper", "Loop the Rocket", "Star Garden"}));
  ASSERT_TRUE(::IsWindow(list)) << "Enter closed the list";

  // Move Down and Move Up, the row chosen going with its game.
  view.select(0);
  ASSERT_TRUE(driver::click_button(list, win32::kGamesDownId));
  EXPECT_EQ(rows(view), (Rows{"-Odd Mapper", "Cave Runner Deluxe", "Loop the Rocket", "Star Garden"}));
  EXPECT_EQ(view.selected(), 1);
  view.select(3);
  ASSERT_TRUE(driver::click_button(list, win32::kGamesUpId));
  EXPECT_EQ(rows(view), (Rows{"-Odd Mapper", "Cave Runner Deluxe", "Star Garden", "Loop the Rocket"}));
  EXPECT_EQ(view.selected(), 2);
  // At the top there is no further up.
  view.select(0);
  ASSERT_TRUE(driver::click_button(list, win32::kGamesUpId));
  EXPECT_EQ(rows(view)[0], "-Odd Mapper");

  // Dragged: Star Garden onto the first row goes before it; Odd Mapper, then first, dropped on the fourth row goes
  // before that one.
  driver::post_drag(view.window(), file_point(view, 2), file_point(view, 0));
  EXPECT_EQ(rows_once(view, Rows{"Star Garden", "-Odd Mapper", "Cave Runner Deluxe", "Loop the Rocket"}),
            (Rows{"Star Garden", "-Odd Mapper", "Cave Runner Deluxe", "Loop the Rocket"}));
  driver::post_drag(view.window(), file_point(view, 1), file_point(view, 3));
  EXPECT_EQ(rows_once(view, Rows{"Star Garden", "Cave Runner Deluxe", "-Odd Mapper", "Loop the Rocket"}),
            (Rows{"Star Garden", "Cave Runner Deluxe", "-Odd Mapper", "Loop the Rocket"}));

  // The filter shows the rows whose title, file or database name holds its text, A to Z without regard to case; Move
  // Down passes over the rows it hides.
  const HWND filter = ::GetDlgItem(list, win32::kGamesFilterId);
  ::SendMessageW(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ROCKET"));
  EXPECT_EQ(rows(view), (Rows{"Loop the Rocket"}));
  ::SendMessageW(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"c"));
  ASSERT_EQ(rows(view), (Rows{"Cave Runner Deluxe", "Loop the Rocket"}));
  view.select(0);
  ASSERT_TRUE(driver::click_button(list, win32::kGamesDownId));
  EXPECT_EQ(rows(view), (Rows{"Loop the Rocket", "Cave Runner Deluxe"}));
  ::SendMessageW(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ASSERT_EQ(rows(view), (Rows{"Star Garden", "-Odd Mapper", "Loop the Rocket", "Cave Runner Deluxe"}));

  // Save: the chooser, then the games file of the rows that are in.
  const std::string saved = dir.file("mine \xC3\xA9.txt");
  driver::click_later(list, win32::kGamesSaveId);
  const HWND chooser = dialog.wait_for_dialog(ui::kSaveGamesTitle);
  ASSERT_NE(chooser, nullptr) << "no Save Games File chooser";
  EXPECT_EQ(driver::window_text(::GetDlgItem(chooser, 0x0470)), ui::kGamesFileFilter.description);
  ASSERT_TRUE(driver::answer_file_dialog(chooser, saved)) << driver::describe_children(chooser);
  ASSERT_TRUE(driver::wait_until_gone(chooser));
  const std::string expected = games_file_text({{"Star Garden (PD) [!].nes", "Star Garden"},
                                                {"Rocket Loop (PD).zip", "Loop the Rocket"},
                                                {"Cave Runner (PD).nes", "Cave Runner Deluxe"}});
  std::string text;
  for (int i = 0; i < 200 && (!fixtures::file_exists(saved) || (text = fixtures::read_text(saved)) != expected); ++i)
    ::Sleep(20);
  EXPECT_EQ(text, expected);
  close_list(list);

  // Make Rom takes the file, as `tolvmm make --games` does, and says so first.
  ASSERT_TRUE(dialog.click(kClearLog));
  ASSERT_TRUE(dialog.click(kMakeRom));
  const std::string log = dialog.text(kLog);
  EXPECT_EQ(log, "Games from the games file " + saved +
                     "\r\nAdding Rom 1. Star Garden - ROM UNKNOWN TO DATABASE\r\nAdding Rom 2. Loop the Rocket - ROM "
                     "UNKNOWN TO DATABASE\r\nAdding Rom 3. Cave Runner Deluxe - Variables |2|0\r\nDone! " + dir.file("menu.gba") + " ready to flash.\r\n");
  const std::string by_cli = dir.file("by cli.gba");
  const fixtures::CliResult cli = fixtures::run_cli({"make", "--ini", ini, "--games", saved, "--out", by_cli, "-q"});
  ASSERT_EQ(cli.status, 0) << cli.err;
  EXPECT_TRUE(fixtures::read_file(dir.file("menu.gba")) == fixtures::read_file(by_cli)) << "the ROMs differ";

  // The path is kept in the window's own settings file, under the Qt window's key, and never in tolvmmw.ini.
  dialog.close();
  ASSERT_TRUE(dialog.wait_for_exit());
  EXPECT_EQ(fixtures::read_text(ini).find("mine"), std::string::npos);
  const std::string store = fixtures::read_text(window_ini());
  EXPECT_NE(store.find("[games]"), std::string::npos) << store;
  EXPECT_NE(store.find("file="), std::string::npos) << store;

  // Opened again, the window reads it back: Make Rom takes the file, and the list shows its games first, in its order
  // and with its titles, the others out.
  driver::Dialog again;
  std::string error;
  ASSERT_TRUE(again.launch(program, error)) << error;
  ASSERT_TRUE(again.click(kClearLog));
  ASSERT_TRUE(again.click(kListMenu));
  EXPECT_EQ(again.text(kLog).rfind("Games from the games file " + saved + "\r\n", 0), 0u) << again.text(kLog);
  ASSERT_TRUE(again.click_now(win32::kGamesButtonId));
  ASSERT_TRUE(again.wait_for_run_end());
  const HWND reopened = again.wait_for_dialog(ui::kGamesCaption);
  ASSERT_NE(reopened, nullptr);
  const driver::RemoteList second(::GetDlgItem(reopened, win32::kGamesListId));
  EXPECT_EQ(rows(second), (Rows{"Star Garden", "Loop the Rocket", "Cave Runner Deluxe", "-Odd Mapper"}));

  // Use All Games: no file is kept, and the actions take the whole folder again.
  ASSERT_TRUE(driver::click_button(reopened, win32::kGamesUseAllId));
  close_list(reopened);
  ASSERT_TRUE(again.click(kClearLog));
  ASSERT_TRUE(again.click(kListMenu));
  EXPECT_EQ(again.text(kLog).find("Games from"), std::string::npos) << again.text(kLog);
  EXPECT_EQ(fixtures::read_text(window_ini()).find("mine"), std::string::npos) << fixtures::read_text(window_ini());
  again.close();
  ASSERT_TRUE(again.wait_for_exit());
}

// A games file is the user's own work: Save asks before it replaces one already there. No leaves it as it was and
// the chooser open; Yes writes the games file over it.
TEST_F(GamesListTest, SaveAsksBeforeItReplacesAFileAlreadyThere) {
  const std::string target = dir.file("my games.txt");
  const std::string before = "Star Garden (PD) [!].nes|Star Garden\r\n";
  fixtures::write_text(target, before);
  open();
  const HWND list = open_list();
  ASSERT_NE(list, nullptr);
  driver::click_later(list, win32::kGamesSaveId);
  const HWND chooser = dialog.wait_for_dialog(ui::kSaveGamesTitle);
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(driver::answer_file_dialog(chooser, target));
  const HWND question = driver::wait_for_owned_dialog(chooser);
  ASSERT_NE(question, nullptr) << "no question before an existing file is replaced";
  EXPECT_NE(::GetDlgItem(question, IDYES), nullptr) << driver::describe_children(question);
  EXPECT_NE(::GetDlgItem(question, IDNO), nullptr) << driver::describe_children(question);
  driver::press(question, IDNO);
  ASSERT_TRUE(driver::wait_until_gone(question));
  EXPECT_TRUE(::IsWindow(chooser)) << "the chooser closed on No";
  driver::press(chooser, IDCANCEL);
  ASSERT_TRUE(driver::wait_until_gone(chooser));
  EXPECT_EQ(fixtures::read_text(target), before);
  EXPECT_FALSE(fixtures::file_exists(window_ini()));

  driver::click_later(list, win32::kGamesSaveId);
  const HWND again = dialog.wait_for_dialog(ui::kSaveGamesTitle);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(driver::answer_file_dialog(again, target));
  const HWND asked = driver::wait_for_owned_dialog(again);
  ASSERT_NE(asked, nullptr);
  driver::press(asked, IDYES);
  ASSERT_TRUE(driver::wait_until_gone(again));
  // Every game of the folder is in, by name, with its title.
  const std::string expected = games_file_text({{"Cave Runner (PD).nes", "Cave Runner Deluxe"},
                                                {"Odd Mapper (PD).nes", "Odd Mapper"},
                                                {"Rocket Loop (PD).zip", "Rocket Loop"},
                                                {"Star Garden (PD) [!].nes", "Star Garden"}});
  std::string text;
  for (int i = 0; i < 200 && (text = fixtures::read_text(target)) != expected; ++i) ::Sleep(20);
  EXPECT_EQ(text, expected);
  close_list(list);
  dialog.close();
  ASSERT_TRUE(dialog.wait_for_exit());
}

// Save never writes over an input of the run: a warning says what the file is, and it stays as it was.
TEST_F(GamesListTest, SaveRefusesAnInputOfTheRun) {
  open();
  const HWND list = open_list();
  ASSERT_NE(list, nullptr);
  const fixtures::Bytes before = fixtures::read_file(dir.file("emulator.gba"));
  driver::click_later(list, win32::kGamesSaveId);
  const HWND chooser = dialog.wait_for_dialog(ui::kSaveGamesTitle);
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(driver::answer_file_dialog(chooser, dir.file("emulator.gba")));
  // The file is there: the chooser asks first, and Yes is refused all the same.
  const HWND question = driver::wait_for_owned_dialog(chooser);
  ASSERT_NE(question, nullptr) << "no question before an existing file is replaced";
  driver::press(question, IDYES);
  const HWND box = dialog.wait_for_dialog(ui::kErrorCaption);
  ASSERT_NE(box, nullptr) << "no warning";
  EXPECT_EQ(driver::message_box_text(box), "Not saving the games file to " + dir.file("emulator.gba") +
                                               ": it is the emulator image");
  driver::press(box, IDOK);
  ASSERT_TRUE(driver::wait_until_gone(box));
  EXPECT_TRUE(fixtures::read_file(dir.file("emulator.gba")) == before);
  EXPECT_FALSE(fixtures::file_exists(window_ini()));
  close_list(list);
  ASSERT_TRUE(dialog.click(kClearLog));
  ASSERT_TRUE(dialog.click(kListMenu));
  EXPECT_EQ(dialog.text(kLog).find("Games from"), std::string::npos);
  dialog.close();
  ASSERT_TRUE(dialog.wait_for_exit());
}

}  // namespace
