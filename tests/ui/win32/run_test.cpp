// tolvmmw.exe during a run, driven from outside: the dialog stays live, shows progress, ignores the actions, and
// Cancel, Escape and closing stop the run without leaving a temporary file.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "program_test.h"
#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#include "support/fixtures.h"
#include "ui/control_template.h"
#include "ui/run_end_cases.h"
#include "ui/win32/dialog_template.h"

namespace {

using namespace tolvmm;
using namespace control_id;

// Enough games that a Make Rom reports several times more events than a run may have waiting for the dialog: it
// cannot end before the dialog has taken them over in many turns.
constexpr int kGames = 1500;

constexpr int kActionButtons[] = {kCheckSize, kCheckBad, kListMenu, kListRoms, kMakeRom};

using fixtures::count_of;

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DialogRunTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    fixtures::make_dir(roms);
    for (int i = 0; i < kGames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\game %04d.nes", i);
      fixtures::write_file(roms + name, fixtures::make_ines(0, 1, 0, static_cast<std::uint32_t>(i)));
    }
    fixtures::write_file(dir.file("emulator.gba"), fixtures::make_bytes(3001, 1));
    fixtures::make_dir(dir.file("out"));
    out = dir.file("out\\menu.gba");
  }

  void write_ini(const std::string& switches) {
    fixtures::write_text(ini, switches + "usevars=0\nlookupname=0\nrompath=" + roms + "\\\ntolvane=" +
                                  dir.file("emulator.gba") + "\nromfile=" + out + "\nsplashfile=" +
                                  dir.file("no splash.raw") + "\n");
  }

  void open() {
    std::string error;
    ASSERT_TRUE(dialog.launch(program, error)) << error;
  }

  // Clears the log and starts Make Rom; returns once the dialog has handled the click, the run going on.
  void start_make_rom() {
    ASSERT_TRUE(dialog.click(kClearLog));
    ASSERT_TRUE(dialog.click_now(kMakeRom));
    ASSERT_TRUE(dialog.run_going()) << "the click returned after the run";
  }

  // Waits (bounded) until the log shows the run under way: a few games added.
  bool wait_for_games_added(int games) const {
    for (int i = 0; i < 6000 && dialog.run_going(); ++i) {
      if (count_of(dialog.text(kLog), "Adding Rom ") >= games) return true;
      ::Sleep(10);
    }
    return false;
  }

  std::string out;
};

TEST_F(DialogRunTest, DuringMakeRomTheDialogShowsProgressAndIgnoresTheActions) {
  // The splash is missing: the run turns its switch off, and the check box shows it before the run has ended.
  write_ini("usesplash=1\nnumber=0\n");
  open();
  ASSERT_TRUE(dialog.checked(kUseSplash));
  const std::string tolvane_before = dialog.text(kTolvane);
  start_make_rom();

  // Closed for the run as soon as it starts; Cancel open.
  for (int id : kActionButtons) EXPECT_FALSE(::IsWindowEnabled(dialog.control(id))) << id;
  for (int id : {kRomPath, kTolvane, kNumber, kUseSplash, kRomPathBrowse})
    EXPECT_FALSE(::IsWindowEnabled(dialog.control(id))) << id;
  EXPECT_TRUE(::IsWindowEnabled(dialog.control(win32::kCancelButtonId)));
  // Clicks on every action and a switch, typing into a path field: none of them does anything. They are posted, all
  // at once, so that they wait in the dialog's queue ahead of the run's next batch of events: the dialog takes them
  // up while the run goes on, however slow the machine. (Sent one by one, each could wait for a batch, and on a
  // loaded machine the run ended before the last.) A click taken up after the run would show as a second run or a
  // changed switch below.
  ASSERT_TRUE(dialog.run_going());
  dialog.type_later(kTolvane, "typed");
  for (int id : kActionButtons) dialog.click_later(id);
  dialog.click_later(kNumber);
  ASSERT_TRUE(dialog.wait_for_run_end());

  const std::string log = dialog.text(kLog);
  EXPECT_EQ(count_of(log, "Done!"), 1) << "a click made during the run started another";
  EXPECT_EQ(count_of(log, "Adding Rom "), kGames);
  // The strip says the run is done, with the whole walk and the bytes Make Rom wrote; the bar is empty again.
  const std::string strip = dialog.text(win32::kProgressBarId);
  EXPECT_EQ(strip.rfind("Done: 1500 of 1500 games, ", 0), 0u) << strip;
  EXPECT_TRUE(ends_with(strip, " MiB written")) << strip;
  EXPECT_EQ(::SendMessageW(dialog.control(win32::kProgressBarId), PBM_GETPOS, 0, 0), 0);
  EXPECT_FALSE(dialog.checked(kNumber));
  EXPECT_FALSE(dialog.checked(kUseSplash));
  EXPECT_EQ(dialog.text(kTolvane), tolvane_before);
  // Closed for the run, open again after it; Cancel the other way round.
  for (int id : kActionButtons) EXPECT_TRUE(::IsWindowEnabled(dialog.control(id)));
  EXPECT_TRUE(::IsWindowEnabled(dialog.control(kTolvane)));
  EXPECT_FALSE(::IsWindowEnabled(dialog.control(win32::kCancelButtonId)));
  dialog.close();
  ASSERT_TRUE(dialog.wait_for_exit());
}

TEST_F(DialogRunTest, CancelOrEscapeMidRunLeavesTheEarlierRomAndNoTemporaryFile) {
  write_ini("");
  const fixtures::Bytes earlier = fixtures::make_bytes(5000, 7);
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    fixtures::write_file(out, earlier);
    driver::Dialog d;
    std::string error;
    ASSERT_TRUE(d.launch(program, error)) << error;
    ASSERT_TRUE(d.click(kClearLog));
    ASSERT_TRUE(d.click_now(kMakeRom));
    ASSERT_TRUE(d.run_going());
    // The log shows the first game added: a few hundred games in, at most, of the run's events, which cannot run
    // further ahead of the dialog than its queue allows. (Cancelled as soon as the progress shows the start, a slow
    // machine's run has added no game yet, and the stop between two games goes untried.)
    for (int i = 0; i < 6000 && d.run_going() && d.text(kLog).find("Adding Rom ") == std::string::npos; ++i)
      ::Sleep(5);
    ASSERT_TRUE(d.run_going()) << "the run ended before it could be cancelled";
    if (escape) {
      // Escape where the run put the focus (the progress bar): the dialog's keyboard handling makes it Cancel.
      GUITHREADINFO gui{};
      gui.cbSize = sizeof gui;
      HWND target = d.control(win32::kProgressBarId);
      if (::GetGUIThreadInfo(::GetWindowThreadProcessId(d.window(), nullptr), &gui) && gui.hwndFocus != nullptr) {
        EXPECT_EQ(gui.hwndFocus, target);
        target = gui.hwndFocus;
      }
      ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      ::PostMessageW(target, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    } else {
      ASSERT_TRUE(d.click_now(win32::kCancelButtonId));
    }
    ASSERT_TRUE(d.wait_for_run_end());
    ASSERT_TRUE(::IsWindow(d.window())) << "the dialog closed";
    const std::string log = d.text(kLog);
    EXPECT_TRUE(ends_with(log, "\r\nCancelled\r\n")) << log.substr(log.size() > 200 ? log.size() - 200 : 0);
    EXPECT_EQ(count_of(log, "Cancelled\r\n"), 1);
    EXPECT_EQ(log.find("Done!"), std::string::npos);
    EXPECT_LT(count_of(log, "Adding Rom "), kGames);
    EXPECT_TRUE(fixtures::read_file(out) == earlier) << "the earlier ROM changed";
    EXPECT_EQ(fixtures::list_names(dir.file("out")), std::vector<std::string>{"menu.gba"});
    EXPECT_TRUE(::IsWindowEnabled(d.control(kMakeRom)));
    // The strip says the run was cancelled, and how far it had come; the bar is empty again.
    const std::string strip = d.text(win32::kProgressBarId);
    EXPECT_EQ(strip.rfind("Cancelled: ", 0), 0u) << strip;
    EXPECT_NE(strip.find(" of 1500 games"), std::string::npos) << strip;
    EXPECT_EQ(strip.find("1500 of 1500"), std::string::npos) << strip;
    EXPECT_EQ(::SendMessageW(d.control(win32::kProgressBarId), PBM_GETPOS, 0, 0), 0);
    d.close();
    ASSERT_TRUE(d.wait_for_exit());
  }
}

// Each run's end replaces what the strip showed before (ui/run_end_cases.h).
TEST_F(DialogRunTest, TheStripSaysHowEachRunEnded) {
  write_ini("");
  open();
  for (const ui_test::RunEndCase& r : ui_test::kRunEndCases) {
    SCOPED_TRACE(r.strip);
    dialog.type(kTolvane, dir.file(r.emulator));
    ASSERT_TRUE(dialog.click(r.action));
    EXPECT_EQ(dialog.text(win32::kProgressBarId), r.strip);
    EXPECT_EQ(::SendMessageW(dialog.control(win32::kProgressBarId), PBM_GETPOS, 0, 0), 0);
  }
  EXPECT_NE(dialog.text(kLog).find(" not found!"), std::string::npos);
  dialog.close();
  ASSERT_TRUE(dialog.wait_for_exit());
}

// Closing mid-run cancels the run, waits for it and writes the settings once, what the run changed included. In the
// second pass the settings file has become a folder, so each attempt to write it shows the warning box, which counts
// the writes.
TEST_F(DialogRunTest, ClosingMidRunStoresTheSettingsOnceAndLeavesNoTemporaryFile) {
  for (const bool count_writes : {false, true}) {
    SCOPED_TRACE(count_writes ? "settings file a folder" : "settings file");
    write_ini("usesplash=1\n");
    fixtures::write_file(out, fixtures::make_bytes(5000, 7));
    open();
    if (count_writes) {
      ASSERT_TRUE(::DeleteFileW(platform::to_utf16(ini).c_str()));
      fixtures::make_dir(ini);
    }
    start_make_rom();
    ASSERT_TRUE(wait_for_games_added(10));
    dialog.close();
    if (count_writes) {
      const HWND box = dialog.wait_for_dialog("Error");
      ASSERT_NE(box, nullptr) << "no warning box";
      EXPECT_EQ(driver::message_box_text(box), "Unable To Save INI File");
      driver::press(box, IDOK);
      ASSERT_TRUE(driver::wait_until_gone(box));
      EXPECT_EQ(dialog.wait_for_dialog("Error", 2000), nullptr) << "the settings were written twice";
    }
    ASSERT_TRUE(dialog.wait_for_exit());
    EXPECT_EQ(fixtures::list_names(dir.file("out")), std::vector<std::string>{"menu.gba"});
    if (count_writes) {
      ::RemoveDirectoryW(platform::to_utf16(ini).c_str());
    } else {
      // The run turned the splash off before it was cancelled; the file has it.
      const std::string saved = fixtures::read_text(ini);
      EXPECT_NE(saved.find("\r\nusesplash=0\r\n"), std::string::npos) << saved;
    }
  }
}

}  // namespace
