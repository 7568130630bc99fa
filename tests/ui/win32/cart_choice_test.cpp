// tolvmmw.exe's cartridge choices in the run strip: Make Rom and Check Size as tolvmm.exe make and size with
// --cart-size and --split, and the choices kept in the window's own settings file, never in tolvmmw.ini.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "program_test.h"
#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#include "support/fixtures.h"
#include "support/settings_keys.h"
#include "ui/cart_run_cases.h"
#include "ui/cart_choice.h"
#include "ui/control_template.h"
#include "ui/win32/dialog_template.h"
#include "ui/window_ini.h"

namespace {

using namespace tolvmm;
using namespace control_id;
using fixtures::Bytes;

std::map<std::string, Bytes> files_in(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : fixtures::list_names(folder)) files[name] = fixtures::read_file(folder + "\\" + name);
  return files;
}

void remove_files_in(const std::string& folder) {
  for (const std::string& name : fixtures::list_names(folder))
    ::DeleteFileW(platform::to_utf16(folder + "\\" + name).c_str());
}

class DialogCartTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    out = dir.file("out");
    fixtures::make_dir(roms);
    fixtures::make_dir(out);
    // Seven games of 1 MiB: three fit beside the emulator in 4 MiB, so a split makes three parts (3, 3 and 1 games);
    // all seven fit in 8 MiB.
    for (int i = 0; i < 7; ++i)
      fixtures::write_file(roms + "\\Game " + std::to_string(i) + ".nes",
                           fixtures::make_ines(0, 64, 0, static_cast<std::uint32_t>(i)));
    fixtures::write_file(dir.file("emulator.gba"), fixtures::make_bytes(4096, 1));
    fixtures::write_text(ini, "number=1\nusevars=0\nlookupname=0\nrompath=" + roms + "\\\ntolvane=" +
                                  dir.file("emulator.gba") + "\nromfile=" + out + "\\menu.gba\n");
  }

  void open() {
    std::string error;
    ASSERT_TRUE(dialog.launch(program, error)) << error;
  }

  // The size chosen in the list as a user's click on it would: the selection, then its notification.
  void choose_size(int index) const {
    const HWND list = dialog.control(win32::kCartSizeId);
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(dialog.window(), WM_COMMAND, MAKEWPARAM(win32::kCartSizeId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
  }
  int chosen_size() const {
    return static_cast<int>(::SendMessageW(dialog.control(win32::kCartSizeId), CB_GETCURSEL, 0, 0));
  }
  void set_split(bool on) const {
    if (dialog.checked(win32::kSplitId) != on) {
      EXPECT_TRUE(dialog.click(win32::kSplitId));
    }
  }

  // tolvmm.exe's run of the command with the options on the same settings: its log, and what it left in out\.
  std::pair<std::string, std::map<std::string, Bytes>> cli_run(const char* command, std::vector<std::string> options) {
    const std::string log = dir.file("cli log.txt");
    std::vector<std::string> args = {command, "--ini", ini, "-q", "--log", log};
    args.insert(args.end(), options.begin(), options.end());
    const fixtures::CliResult r = fixtures::run_cli(args);
    auto result = std::make_pair(fixtures::read_text(log), files_in(out));
    EXPECT_FALSE(result.first.empty()) << r.err;
    remove_files_in(out);
    return result;
  }

  // The window's own file of the dialogs this test starts: the driver gives each the APPDATA beside the program.
  std::string store() const { return dir.file("appdata") + "\\tolvmm\\window.ini"; }
  std::optional<std::string> stored(const char* key) const {
    return ui::window_ini_value(fixtures::read_text(store()), key);
  }

  void close_and_wait() {
    dialog.close();
    ASSERT_TRUE(dialog.wait_for_exit()) << "the program is still running";
  }

  std::string out;
};

TEST_F(DialogCartTest, MakeRomAndCheckSizeDoWhatTolvmmExeDoesWithTheSameChoices) {
  open();
  for (const ui_test::CartRunCase& c : ui_test::kCartRunCases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.choice) + (c.split ? " split" : ""));
    const auto [cli_log, cli_files] = cli_run(c.command, c.options);
    EXPECT_EQ(cli_files.size(), c.files);
    choose_size(c.choice);
    set_split(c.split);
    ASSERT_TRUE(dialog.click(kClearLog));
    ASSERT_TRUE(dialog.click(c.action));
    EXPECT_EQ(dialog.text(kLog), cli_log);
    EXPECT_EQ(files_in(out), cli_files);
    const std::string strip = dialog.text(win32::kProgressBarId);
    EXPECT_TRUE(strip.size() >= std::strlen(c.strip_end) &&
                strip.compare(strip.size() - std::strlen(c.strip_end), std::string::npos, c.strip_end) == 0)
        << strip;
    remove_files_in(out);
  }
  close_and_wait();
}

TEST_F(DialogCartTest, TheChoicesAreKeptInTheWindowsOwnFileAndTolvmmwIniKeepsItsKeys) {
  open();
  // Nothing kept yet: 32 MiB and no split.
  EXPECT_EQ(chosen_size(), static_cast<int>(ui::kDefaultCartChoice));
  EXPECT_FALSE(dialog.checked(win32::kSplitId));
  EXPECT_EQ(dialog.text(win32::kCartSizeLabelId), ui::kCartSizeCaption);
  // From the keyboard: Alt+T to the list, Up to 16 MiB; Alt+P turns the split on.
  driver::post_key(dialog, WM_SYSCHAR, L't', driver::kAltDown);
  const auto focused = [&] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog.window(), nullptr), &gui) ? gui.hwndFocus : nullptr;
  };
  for (int i = 0; i < 300 && focused() != dialog.control(win32::kCartSizeId); ++i) ::Sleep(10);
  EXPECT_EQ(focused(), dialog.control(win32::kCartSizeId)) << "Alt+T did not reach the list";
  driver::post_key(dialog, WM_KEYDOWN, VK_UP, 0x00480001);
  driver::post_key(dialog, WM_SYSCHAR, L'p', driver::kAltDown);
  for (int i = 0; i < 300 && !dialog.checked(win32::kSplitId); ++i) ::Sleep(10);
  EXPECT_EQ(chosen_size(), 2);
  EXPECT_TRUE(dialog.checked(win32::kSplitId));
  close_and_wait();

  EXPECT_EQ(stored(ui::kCartSizeKey), "16M");
  EXPECT_EQ(stored(ui::kSplitKey), "true");
  EXPECT_EQ(fixtures::read_text(store()), "[cartridge]\r\nsize=16M\r\nsplit=true\r\n");
  // tolvmmw.ini holds the design's keys (after its comments) and nothing else.
  const std::string ini_text = fixtures::read_text(ini);
  EXPECT_EQ(fixtures::settings_file_keys(ini_text), fixtures::design_settings_keys()) << ini_text;

  // Opened again, the dialog shows them; the Qt window's keys beside them are kept as they were.
  fixtures::write_text(store(), "[games]\r\nfile=C:/mine.txt\r\n\r\n[cartridge]\r\nsize=16M\r\nsplit=true\r\n");
  open();
  EXPECT_EQ(chosen_size(), 2);
  EXPECT_TRUE(dialog.checked(win32::kSplitId));
  choose_size(0);
  EXPECT_EQ(fixtures::read_text(store()), "[games]\r\nfile=C:/mine.txt\r\n\r\n[cartridge]\r\nsize=4M\r\nsplit=true\r\n");
  close_and_wait();
  // A size the list does not offer is the default.
  fixtures::write_text(store(), "[cartridge]\r\nsize=12M\r\nsplit=no\r\n");
  open();
  EXPECT_EQ(chosen_size(), static_cast<int>(ui::kDefaultCartChoice));
  EXPECT_FALSE(dialog.checked(win32::kSplitId));
  close_and_wait();
}

}  // namespace
