// tolvmmw.exe driven from outside as a user would: its controls, each action against tolvmm.exe, the settings file,
// Save Log, Help and the choosers.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "program_test.h"
#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#include "settings/settings_file.h"
#include "support/fixtures.h"
#include "ui/control_layout.h"
#include "ui/control_template.h"
#include "ui/win32/desktop.h"
#include "ui/win32/dialog_template.h"

namespace {

using namespace tolvmm;

using namespace control_id;
using fixtures::Bytes;
using fixtures::crlf;

// The file's text once it equals what is expected or the time is up: a file the program writes after a dialog
// closes is written by then.
std::string text_once_equal(const std::string& path, const std::string& expected) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    if (fixtures::file_exists(path) && (text = fixtures::read_text(path)) == expected) break;
    ::Sleep(50);
  }
  return text;
}

class MainDialogTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver::copy_beside_tests("readme.txt", dir.file("readme.txt")));
    make_games();
  }

  // Four games (a bad dump, a mapper the emulator lacks, one zipped, one with a name outside ASCII), an emulator
  // image, a splash picture and a variables list; the settings file names them all by full path.
  void make_games() {
    using fixtures::make_ines;
    fixtures::make_dir(roms);
    const Bytes star = make_ines(0, 2, 1, 11);
    const Bytes cave = make_ines(4, 8, 4, 12);
    const Bytes odd = make_ines(5, 2, 1, 13);
    const Bytes loop = make_ines(1, 1, 1, 14);
    fixtures::write_file(roms + "\\Star Garden (PD) [!].nes", star);
    fixtures::write_file(roms + "\\Cave Runner (PD) [b1].nes", cave);
    fixtures::write_file(roms + "\\\xC3\x96" "d Mapper \xE2\x98\x85 (PD).nes", odd);
    fixtures::make_zip(roms + "\\Rocket Loop (PD).zip", {{"Rocket Loop (PD).nes", loop}});
    fixtures::write_text(roms + "\\notes.txt", "not a game");
    fixtures::write_file(dir.file("emulator.gba"), fixtures::make_bytes(3001, 1));
    fixtures::write_file(dir.file("title.raw"), fixtures::make_bytes(2048, 2));
    fixtures::write_text(dir.file("vars.txt"), "Tolvane variables list\r\n- Sprite following Variables\r\n" +
                                                   fixtures::crc_hex_after_header(star) + "|Star Garden|16|-3\r\n" +
                                                   fixtures::crc_hex_after_header(cave) + "|Cave Runner|2|0\r\n");
    write_ini("number=1\nshowsmall=1\nusesplash=1\n");
  }

  void write_ini(const std::string& switches, const std::string& splash = "title.raw") {
    // rompath with its final separator, as a run leaves it: the first run's lines do not depend on it.
    fixtures::write_text(ini, switches + "rompath=" + roms + "\\\ntolvane=" + dir.file("emulator.gba") +
                                  "\nromfile=" + dir.file("menu.gba") + "\nvarsfile=" + dir.file("vars.txt") +
                                  "\nsplashfile=" + dir.file(splash) + "\n");
  }

  void open() {
    std::string error;
    ASSERT_TRUE(dialog.launch(program, error)) << error;
  }

  // What tolvmm.exe logs for the command on the same settings file.
  std::string cli_log(const std::string& command, std::vector<std::string> extra = {}) {
    const std::string log = dir.file("cli log.txt");
    std::vector<std::string> args = {command, "--ini", ini, "-q", "--log", log};
    args.insert(args.end(), extra.begin(), extra.end());
    const fixtures::CliResult r = fixtures::run_cli(args);
    // 0 done, 1 failed, 3 Check Bad found something to report: the log is there in each case.
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 3) << r.err;
    return fixtures::read_text(log);
  }

  void close_and_wait() {
    dialog.close();
    ASSERT_TRUE(dialog.wait_for_exit()) << "the program is still running";
  }

};

INT_PTR CALLBACK inert_dialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Dialog units are turned into pixels by the dialog that owns them: a hidden copy of the template, made here, does it
// for the program's dialog, which has the same font.
struct UnitsDialog {
  UnitsDialog() : words(win32::main_dialog_template()) {
    window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                          reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr, inert_dialog, 0);
  }
  ~UnitsDialog() {
    if (window != nullptr) ::DestroyWindow(window);
  }
  // Each of left, top, width and height converted on its own, as a dialog is made from its template.
  RECT pixels(int x, int y, int w, int h) const {
    RECT r{x, y, w, h};
    ::MapDialogRect(window, &r);
    return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
  }
  std::vector<WORD> words;
  HWND window = nullptr;
};

TEST_F(MainDialogTest, EveryControlOfTheTemplateIsThereInDialogUnitsOfTheDialogsFont) {
  open();
  const HWND w = dialog.window();
  EXPECT_EQ(driver::window_text(w), kMainWindowTemplate.caption);
  const UnitsDialog units;
  ASSERT_NE(units.window, nullptr);
  // The template's controls, with the run strip below them.
  const RECT client = units.pixels(0, 0, kMainWindowTemplate.w, kHeightWithRunStrip);
  // The font's units, not one dialog unit a pixel.
  EXPECT_GT(client.right, kMainWindowTemplate.w);
  RECT actual{};
  ::GetClientRect(w, &actual);
  EXPECT_EQ(actual.right, client.right);
  EXPECT_EQ(actual.bottom, client.bottom);

  // Group boxes carry no identifier: they are told apart by their captions, in template order.
  std::vector<HWND> frames;
  for (HWND c = ::GetWindow(w, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::GetDlgCtrlID(c) == kNoId) frames.push_back(c);
  std::size_t frames_seen = 0;
  for (const ControlTemplate& c : kMainWindowControls) {
    SCOPED_TRACE(c.caption[0] != '\0' ? c.caption : std::to_string(c.id).c_str());
    HWND control = nullptr;
    if (c.id == kNoId) {
      for (HWND f : frames)
        if (driver::window_text(f) == c.caption) control = f;
      ++frames_seen;
    } else {
      control = dialog.control(c.id);
    }
    ASSERT_NE(control, nullptr);
    wchar_t cls[32] = {};
    ::GetClassNameW(control, cls, 32);
    const bool edit = c.kind == ControlKind::LogField || c.kind == ControlKind::PathField;
    EXPECT_EQ(std::wstring(cls), edit ? L"Edit" : L"Button");
    if (!edit) {
      EXPECT_EQ(driver::window_text(control), c.caption);
    }
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    EXPECT_EQ((style & WS_TABSTOP) != 0, c.kind != ControlKind::GroupBox && c.kind != ControlKind::LogField);
    const RECT expected = units.pixels(c.x, c.y, c.w, c.h);
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, expected.left);
    EXPECT_EQ(place.top, expected.top);
    EXPECT_EQ(place.right, expected.right);
    EXPECT_EQ(place.bottom, expected.bottom);
  }
  EXPECT_EQ(frames_seen, frames.size());
  EXPECT_TRUE(::GetWindowLongW(dialog.control(kLog), GWL_STYLE) & ES_READONLY);
  close_and_wait();
}

// Each action button gives, in the log field, the log tolvmm.exe writes for the same settings file; Make Rom writes
// the same bytes.
// The program carries its icon at the sizes Windows asks for, its manifest and its version.
TEST_F(MainDialogTest, TheProgramCarriesItsIconManifestAndVersion) {
  const std::wstring path = platform::to_utf16(program);
  const HMODULE image = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  for (int size : {16, 32, 64}) {
    const HANDLE icon = ::LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(static_cast<HICON>(icon), &info));
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(static_cast<HICON>(icon));
  }
  const HRSRC manifest = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(::LockResource(::LoadResource(image, manifest))),
                         ::SizeofResource(image, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
  ::FreeLibrary(image);

  DWORD ignored = 0;
  std::vector<unsigned char> version(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
  ASSERT_FALSE(version.empty());
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>((TOLVMM_VERSION_MAJOR << 16) | TOLVMM_VERSION_MINOR));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), static_cast<WORD>(TOLVMM_VERSION_PATCH));
}

TEST_F(MainDialogTest, EachActionButtonGivesTheLogOfTolvmmExe) {
  open();
  const struct {
    int id;
    const char* command;
  } actions[] = {
      {kListRoms, "list"}, {kListMenu, "menu"}, {kCheckBad, "check"}, {kCheckSize, "size"}, {kMakeRom, "make"},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.command);
    ASSERT_TRUE(dialog.click(kClearLog));
    EXPECT_EQ(dialog.text(kLog), "");
    ASSERT_TRUE(dialog.click(a.id));
    const std::string shown = dialog.text(kLog);
    if (a.id == kMakeRom) {
      ASSERT_TRUE(fixtures::file_exists(dir.file("menu.gba")));
      ASSERT_TRUE(::MoveFileW(platform::to_utf16(dir.file("menu.gba")).c_str(),
                              platform::to_utf16(dir.file("window.gba")).c_str()));
    }
    const std::string expected = cli_log(a.command);
    EXPECT_EQ(shown, expected);
    EXPECT_NE(shown.find(a.id == kCheckSize ? "\r\n" : "Done!"), std::string::npos) << shown;
    if (a.id == kMakeRom) {
      EXPECT_EQ(fixtures::read_file(dir.file("window.gba")), fixtures::read_file(dir.file("menu.gba")));
      EXPECT_NE(shown.find("Star Garden"), std::string::npos);
    }
  }
  close_and_wait();
}

// The log's last line ("Done!", then the empty one after its line break) is in view.
::testing::AssertionResult shows_its_end(HWND log) {
  RECT field{};
  ::SendMessageW(log, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&field));
  const LRESULT last_char = ::SendMessageW(log, WM_GETTEXTLENGTH, 0, 0) - 1;
  const LRESULT at = ::SendMessageW(log, EM_POSFROMCHAR, static_cast<WPARAM>(last_char), 0);
  const short y = static_cast<short>(HIWORD(at));
  if (y >= field.top && y < field.bottom) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the last line is at " << y << ", the field from " << field.top << " to "
                                       << field.bottom << "; first line shown "
                                       << ::SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0) << " of "
                                       << ::SendMessageW(log, EM_GETLINECOUNT, 0, 0);
}

TEST_F(MainDialogTest, TheLogFieldScrollsToTheNewestLine) {
  // Enough games that the log is longer than its field.
  for (int i = 0; i < 40; ++i) fixtures::write_text(roms + "\\extra " + std::to_string(100 + i) + ".nes", "x");
  open();
  ASSERT_TRUE(dialog.click(kListRoms));
  const HWND log = dialog.control(kLog);
  const LRESULT lines = ::SendMessageW(log, EM_GETLINECOUNT, 0, 0);
  const LRESULT first = ::SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(lines, 40);
  EXPECT_GT(first, 0) << "the field still shows the first line";
  EXPECT_TRUE(shows_its_end(log));
  // Read-only: typing into it changes nothing.
  const std::string before = dialog.text(kLog);
  ::SendMessageW(log, WM_CHAR, L'z', 1);
  EXPECT_EQ(dialog.text(kLog), before);
  close_and_wait();
}

// The dialog's window, made larger or smaller by the given pixels than it opened (its design size).
void resize_by(HWND dialog, RECT opened, int dw, int dh) {
  ::SetWindowPos(dialog, nullptr, 0, 0, opened.right - opened.left + dw, opened.bottom - opened.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

PixelRect as_pixel_rect(RECT r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Made larger, the dialog lays its controls out by the rule of the Qt window (ui/control_layout.h): the log takes the
// room, the path fields and their frames the extra width, the progress bar the whole width. It is never smaller than
// its design size.
TEST_F(MainDialogTest, ALargerDialogGivesTheRoomToTheLogAndThePathFields) {
  open();
  const HWND w = dialog.window();
  const UnitsDialog units;
  ASSERT_NE(units.window, nullptr);
  const RECT design = units.pixels(0, 0, kMainWindowTemplate.w, kHeightWithRunStrip);
  RECT opened{};
  ::GetWindowRect(w, &opened);
  EXPECT_TRUE(::GetWindowLongW(w, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_TRUE(::GetWindowLongW(w, GWL_STYLE) & WS_MAXIMIZEBOX);
  // An odd width: the right column of paths takes the pixel the halves leave over.
  const ExtraRoom extra{301, 150};
  resize_by(w, opened, extra.w, extra.h);
  RECT client{};
  ::GetClientRect(w, &client);
  ASSERT_EQ(client.right, design.right + extra.w);
  ASSERT_EQ(client.bottom, design.bottom + extra.h);

  const auto placed = [&](HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    return as_pixel_rect(r);
  };
  std::vector<HWND> frames;
  for (HWND c = ::GetWindow(w, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::GetDlgCtrlID(c) == kNoId) frames.push_back(c);
  for (const ControlTemplate& c : kMainWindowControls) {
    SCOPED_TRACE(c.caption[0] != '\0' ? c.caption : std::to_string(c.id).c_str());
    HWND control = c.id == kNoId ? nullptr : dialog.control(c.id);
    for (HWND f : frames)
      if (c.id == kNoId && driver::window_text(f) == c.caption) control = f;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(placed(control), place_control(c, as_pixel_rect(units.pixels(c.x, c.y, c.w, c.h)), extra));
  }
  const DialogRect bar = kProgressBarRect;
  const DialogRect cancel = kCancelButtonRect;
  const DialogRect games = kGamesButtonRect;
  EXPECT_EQ(placed(dialog.control(win32::kGamesButtonId)),
            place_games_button(as_pixel_rect(units.pixels(games.x, games.y, games.w, games.h)), extra));
  EXPECT_EQ(placed(dialog.control(win32::kProgressBarId)),
            place_progress_bar(as_pixel_rect(units.pixels(bar.x, bar.y, bar.w, bar.h)), extra));
  EXPECT_EQ(placed(dialog.control(win32::kCancelButtonId)),
            place_cancel_button(as_pixel_rect(units.pixels(cancel.x, cancel.y, cancel.w, cancel.h)), extra));
  // The cartridge's choices move down with the strip and keep their place from its left; the list's height is that
  // of its closed box.
  const struct {
    int id;
    DialogRect units;
  } choices[] = {{win32::kCartSizeLabelId, kCartSizeLabelRect}, {win32::kCartSizeId, kCartSizeRect},
                 {win32::kSplitId, kSplitRect}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.id);
    const PixelRect expected =
        place_cart_choice(as_pixel_rect(units.pixels(c.units.x, c.units.y, c.units.w, c.units.h)), extra);
    const PixelRect at = placed(dialog.control(c.id));
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    EXPECT_EQ(at.w, expected.w);
    if (c.id != win32::kCartSizeId) {
      EXPECT_EQ(at.h, expected.h);
    }
  }
  // What that rule gives, in numbers: the path fields are wider by half the extra width each, the Games button keeps to
  // the left margin and the progress bar reaches from it to Cancel, as in the Qt window.
  const RECT rom_path = units.pixels(18, 174, 168, 12);
  EXPECT_EQ(placed(dialog.control(kRomPath)).w, rom_path.right - rom_path.left + 150);
  EXPECT_EQ(placed(dialog.control(kRomFile)).w, rom_path.right - rom_path.left + 151);
  const PixelRect strip_bar = placed(dialog.control(win32::kProgressBarId));
  const RECT bar_at_design = units.pixels(bar.x, bar.y, bar.w, bar.h);
  const RECT cancel_at_design = units.pixels(cancel.x, cancel.y, cancel.w, cancel.h);
  const PixelRect games_button = placed(dialog.control(win32::kGamesButtonId));
  const RECT games_at_design = units.pixels(games.x, games.y, games.w, games.h);
  EXPECT_EQ(games_button.x, units.pixels(6, 6, 6, 6).left);
  EXPECT_EQ(games_button.y, strip_bar.y);
  EXPECT_EQ(strip_bar.x - (games_button.x + games_button.w), bar_at_design.left - games_at_design.right);
  EXPECT_EQ(strip_bar.x + strip_bar.w, bar_at_design.right + extra.w);
  EXPECT_EQ(placed(dialog.control(win32::kCancelButtonId)).x - (strip_bar.x + strip_bar.w),
            cancel_at_design.left - bar_at_design.right);

  // Smaller than the design it is kept to the design's size.
  resize_by(w, opened, -120, -80);
  ::GetClientRect(w, &client);
  EXPECT_EQ(client.right, design.right);
  EXPECT_EQ(client.bottom, design.bottom);
  EXPECT_EQ(placed(dialog.control(kRomPath)), as_pixel_rect(rom_path));
  close_and_wait();
}

TEST_F(MainDialogTest, ALogShownToItsEndStaysAtItsEndWhateverTheDialogsSize) {
  // Long names of words, which each width wraps differently: the field's number of lines changes with it.
  for (int i = 0; i < 60; ++i)
    fixtures::write_text(roms + "\\extra game with a name of many words that wraps in the log field " +
                             std::to_string(100 + i) + ".nes",
                         "x");
  open();
  const HWND w = dialog.window();
  const HWND log = dialog.control(kLog);
  RECT opened{};
  ::GetWindowRect(w, &opened);
  resize_by(w, opened, 400, 200);
  ASSERT_TRUE(dialog.click(kListRoms));
  ASSERT_TRUE(shows_its_end(log));
  const struct {
    int dw, dh;
  } sizes[] = {{0, 0}, {400, 0}, {0, 200}, {150, 80}, {400, 200}, {0, 0}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.dw) + " x " + std::to_string(size.dh) + " more");
    resize_by(w, opened, size.dw, size.dh);
    EXPECT_GT(::SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_TRUE(shows_its_end(log));
  }
  // A log scrolled back to its start is left where the user put it.
  ::SendMessageW(log, WM_VSCROLL, SB_TOP, 0);
  ASSERT_EQ(::SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  resize_by(w, opened, 400, 200);
  EXPECT_EQ(::SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  close_and_wait();
}

using driver::kAltDown;
using driver::post_key;

// Every button but the ".." has a mnemonic, Alt and its letter, which presses it: each action gives its own log and no
// other. F1 is Help; Alt+F4 closes the dialog as Exit does.
TEST_F(MainDialogTest, TheKeysPressTheirButtons) {
  // Without the readme, Help shows its warning box, which tells that it was pressed.
  ASSERT_TRUE(::DeleteFileW(platform::to_utf16(dir.file("readme.txt")).c_str()));
  open();
  const struct {
    wchar_t letter;
    const char* command;
  } actions[] = {{L'z', "size"}, {L'b', "check"}, {L'l', "menu"}, {L'r', "list"}, {L'm', "make"}};
  for (const auto& a : actions) {
    SCOPED_TRACE(a.command);
    ASSERT_TRUE(dialog.click(kClearLog));
    post_key(dialog, WM_SYSCHAR, a.letter, kAltDown);
    std::string shown;
    for (int i = 0; i < 2000 && shown.empty(); ++i, ::Sleep(10)) shown = dialog.text(kLog);
    ASSERT_TRUE(dialog.wait_for_run_end());
    EXPECT_EQ(dialog.text(kLog), cli_log(a.command));
  }
  // Clear Log.
  ASSERT_FALSE(dialog.text(kLog).empty());
  post_key(dialog, WM_SYSCHAR, L'c', kAltDown);
  std::string left = "x";
  for (int i = 0; i < 2000 && !left.empty(); ++i, ::Sleep(10)) left = dialog.text(kLog);
  EXPECT_EQ(left, "");
  // Save Log's chooser, then Help's warning by its mnemonic and by F1.
  post_key(dialog, WM_SYSCHAR, L's', kAltDown);
  const HWND chooser = dialog.wait_for_dialog("Save As");
  ASSERT_NE(chooser, nullptr) << "Alt+S opened no Save As dialog";
  driver::press(chooser, IDCANCEL);
  ASSERT_TRUE(driver::wait_until_gone(chooser));
  const struct {
    const char* how;
    UINT message;
    WPARAM key;
    LPARAM flags;
  } helps[] = {{"Alt+H", WM_SYSCHAR, L'h', kAltDown}, {"F1", WM_KEYDOWN, VK_F1, 0x003B0001}};
  for (const auto& h : helps) {
    SCOPED_TRACE(h.how);
    post_key(dialog, h.message, h.key, h.flags);
    if (h.message == WM_KEYDOWN) post_key(dialog, WM_KEYUP, h.key, h.flags | static_cast<LPARAM>(0xC0000000u));
    const HWND box = dialog.wait_for_dialog("Error");
    ASSERT_NE(box, nullptr) << "Help did not come";
    EXPECT_EQ(driver::message_box_text(box), "Unable To Find Readme.txt help file");
    driver::press(box, IDOK);
    ASSERT_TRUE(driver::wait_until_gone(box));
  }
  // Exit.
  post_key(dialog, WM_SYSCHAR, L'x', kAltDown);
  ASSERT_TRUE(dialog.wait_for_exit()) << "Alt+X did not close the dialog";

  driver::Dialog again;
  std::string error;
  ASSERT_TRUE(again.launch(program, error)) << error;
  post_key(again, WM_SYSKEYDOWN, VK_F4, kAltDown | 0x003E0000);
  ASSERT_TRUE(again.wait_for_exit()) << "Alt+F4 did not close the dialog";
}

TEST_F(MainDialogTest, MakeRomWithTheSplashMissingClearsTheCheckBox) {
  write_ini("usesplash=1\n", "no such splash.raw");
  open();
  EXPECT_TRUE(dialog.checked(kUseSplash));
  ASSERT_TRUE(dialog.click(kClearLog));
  ASSERT_TRUE(dialog.click(kMakeRom));
  EXPECT_FALSE(dialog.checked(kUseSplash));
  const std::string shown = dialog.text(kLog);
  EXPECT_NE(shown.find("Splash file not found!\r\n"), std::string::npos) << shown;
  ASSERT_TRUE(::MoveFileW(platform::to_utf16(dir.file("menu.gba")).c_str(),
                          platform::to_utf16(dir.file("window.gba")).c_str()));
  EXPECT_EQ(shown, cli_log("make"));
  close_and_wait();
  EXPECT_NE(fixtures::read_text(ini).find("\r\nusesplash=0\r\n"), std::string::npos);
}

TEST_F(MainDialogTest, TypingIntoTheRomFolderFieldChangesRompath) {
  const std::string other = dir.file("other games");
  fixtures::make_dir(other);
  fixtures::write_text(other + "\\b.nes", "x");
  fixtures::write_text(other + "\\A.zip", "x");
  open();
  dialog.type(kRomPath, other);
  EXPECT_EQ(dialog.text(kRomPath), other);
  ASSERT_TRUE(dialog.click(kClearLog));
  ASSERT_TRUE(dialog.click(kListRoms));
  EXPECT_EQ(dialog.text(kLog), "Listing roms in " + other + "...........\r\nA.zip\r\nb.nes\r\nDone!\r\n");
  EXPECT_EQ(dialog.text(kLog), cli_log("list", {"--roms", other}));
  // The run gave rompath its final separator, and the field shows it.
  EXPECT_EQ(dialog.text(kRomPath), other + "\\");
  // A path field takes at most 259 characters.
  dialog.type(kRomFile, std::string(300, 'x'));
  EXPECT_EQ(dialog.text(kRomFile), std::string(kPathFieldMax, 'x'));
  close_and_wait();
  const std::string saved = fixtures::read_text(ini);
  EXPECT_NE(saved.find("\r\nrompath=" + other + "\\\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nromfile=" + std::string(kPathFieldMax, 'x') + "\r\n"), std::string::npos);
}

TEST_F(MainDialogTest, ClosingStoresTheSettingsOfTheControls) {
  write_ini("");
  open();
  for (int id : {kNumber, kPadSize, kLookupName}) ASSERT_TRUE(dialog.click(id));
  dialog.type(kTolvane, "my emulator.gba");
  ASSERT_TRUE(dialog.click(kExit));
  ASSERT_TRUE(dialog.wait_for_exit());
  Settings expected;
  expected.number = true;
  expected.padsize = true;
  expected.lookupname = false;
  expected.rompath = roms + "\\";
  expected.emulator_image = "my emulator.gba";
  expected.romfile = dir.file("menu.gba");
  expected.varsfile = dir.file("vars.txt");
  expected.splashfile = dir.file("title.raw");
  EXPECT_EQ(fixtures::read_text(ini), crlf(format_settings(expected)));
}

// Exit and the close box each write the settings once, after the dialog is gone. The settings file here is a folder,
// so each attempt to write it shows the warning box, which counts the writes.
TEST_F(MainDialogTest, ExitAndTheCloseBoxEachStoreTheSettingsOnce) {
  fixtures::make_dir(dir.file("settings folder"));
  for (const bool by_exit : {true, false}) {
    SCOPED_TRACE(by_exit ? "Exit" : "close box");
    ASSERT_TRUE(::DeleteFileW(platform::to_utf16(ini).c_str()) || !fixtures::file_exists(ini));
    fixtures::make_dir(ini);
    driver::Dialog d;
    std::string error;
    ASSERT_TRUE(d.launch(program, error)) << error;
    if (by_exit)
      d.click_later(kExit);
    else
      d.close();
    const HWND box = d.wait_for_dialog("Error");
    ASSERT_NE(box, nullptr) << "no warning box";
    EXPECT_EQ(driver::message_box_text(box), "Unable To Save INI File");
    EXPECT_FALSE(::IsWindow(d.window())) << "written before the dialog was gone";
    driver::press(box, IDOK);
    ASSERT_TRUE(d.wait_for_exit());
    ::RemoveDirectoryW(platform::to_utf16(ini).c_str());
  }
}

TEST_F(MainDialogTest, SaveLogWritesTheLogsExactBytes) {
  const std::string target = dir.file("saved \xC3\xA9 log.txt");
  fixtures::write_text(target, std::string(5000, 'o'));  // replaced without a question
  open();
  ASSERT_TRUE(dialog.click(kClearLog));
  ASSERT_TRUE(dialog.click(kListMenu));
  const std::string expected = cli_log("menu");
  ASSERT_EQ(dialog.text(kLog), expected);

  dialog.click_later(kSaveLog);
  const HWND chooser = dialog.wait_for_dialog("Save As");
  ASSERT_NE(chooser, nullptr) << "no Save As dialog";
  // The design's filter is the chooser's file type.
  EXPECT_EQ(driver::window_text(::GetDlgItem(chooser, 0x0470)), "LogFile (*.txt)");
  ASSERT_TRUE(driver::answer_file_dialog(chooser, target)) << driver::describe_children(chooser);
  ASSERT_TRUE(driver::wait_until_gone(chooser));
  EXPECT_EQ(text_once_equal(target, expected), expected);

  // Cancelled, it writes nothing.
  ASSERT_TRUE(dialog.click(kClearLog));
  dialog.click_later(kSaveLog);
  const HWND again = dialog.wait_for_dialog("Save As");
  ASSERT_NE(again, nullptr);
  driver::press(again, IDCANCEL);
  ASSERT_TRUE(driver::wait_until_gone(again));
  ASSERT_TRUE(dialog.click(kListRoms));  // handled once the chooser has returned
  EXPECT_EQ(fixtures::read_text(target), expected);

  close_and_wait();
}

// Windows opens text files with Notepad; a Wine prefix may not say so, and is told here.
void associate_text_files_with_notepad() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L".txt", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ::RegCloseKey(key);
    return;
  }
  const wchar_t* const values[][2] = {
      {L".txt", L"txtfile"},
      {L"txtfile\\shell\\open\\command", L"notepad.exe \"%1\""},
  };
  for (const auto& v : values) {
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, v[0], 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      continue;
    ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v[1]),
                     static_cast<DWORD>((std::wcslen(v[1]) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
}

TEST_F(MainDialogTest, HelpOpensTheReadmeWithTheProgramForTextFiles) {
  associate_text_files_with_notepad();
  open();
  ASSERT_TRUE(dialog.click(kClearLog));
  ASSERT_TRUE(dialog.click(kHelp));
  const HWND viewer = driver::wait_for_window_named("readme");
  ASSERT_NE(viewer, nullptr) << "no window shows the readme";
  DWORD viewer_process = 0;
  ::GetWindowThreadProcessId(viewer, &viewer_process);
  DWORD own = 0;
  ::GetWindowThreadProcessId(dialog.window(), &own);
  EXPECT_NE(viewer_process, own) << "the readme is shown by another program";
  ::PostMessageW(viewer, WM_CLOSE, 0, 0);
  EXPECT_TRUE(driver::wait_until_gone(viewer));
  EXPECT_EQ(dialog.text(kLog), "");
  close_and_wait();
}

TEST_F(MainDialogTest, HelpWithoutTheReadmeWarnsAndLogsWhereTheProjectLives) {
  ASSERT_TRUE(::DeleteFileW(platform::to_utf16(dir.file("readme.txt")).c_str()));
  open();
  ASSERT_TRUE(dialog.click(kClearLog));
  dialog.click_later(kHelp);
  const HWND box = dialog.wait_for_dialog("Error");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(driver::message_box_text(box), "Unable To Find Readme.txt help file");
  driver::press(box, IDOK);
  ASSERT_TRUE(driver::wait_until_gone(box));
  ASSERT_TRUE(dialog.click(kNumber));  // handled once Help has returned
  EXPECT_EQ(dialog.text(kLog),
            "Tolvane Menu Maker Version 1.0\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\n"
            "Latest version at\r\nhttps://tolvane.example.org/menumaker\r\n"
            "MIT licence, copyright The Tolvane Menu Maker developers\r\n");
  close_and_wait();
}

// Each ".." opens the chooser with the design's filter; the chosen name lands in its field and in the record.
TEST_F(MainDialogTest, TheFileChoosersFillTheirFieldsWithTheirFilters) {
  open();
  const struct {
    int button;
    int field;
    const char* filter;
  } choosers[] = {
      {kSplashBrowse, kSplashFile, "Splash File (*.raw)"},
      {kTolvaneBrowse, kTolvane, "Tolvane Rom (*.gba)"},
      {kRomFileBrowse, kRomFile, "Tolvane Menu Rom (*.gba)"},
      {kVarsBrowse, kVarsFile, "Tolvane Variables List (*.txt)"},
  };
  for (const auto& c : choosers) {
    SCOPED_TRACE(c.filter);
    const std::string chosen = dir.file(std::string("chosen ") + std::to_string(c.field) + ".bin");
    dialog.click_later(c.button);
    const HWND chooser = dialog.wait_for_dialog("Open");
    ASSERT_NE(chooser, nullptr) << "no Open dialog";
    EXPECT_EQ(driver::window_text(::GetDlgItem(chooser, 0x0470)), c.filter);
    ASSERT_TRUE(driver::answer_file_dialog(chooser, chosen)) << driver::describe_children(chooser);
    ASSERT_TRUE(driver::wait_until_gone(chooser));
    ASSERT_TRUE(dialog.click(kNumber));
    ASSERT_TRUE(dialog.click(kNumber));
    EXPECT_EQ(dialog.text(c.field), chosen);
  }
  // The folder chooser asks for the ROM folder; cancelled, it changes nothing.
  const std::string before = dialog.text(kRomPath);
  dialog.click_later(kRomPathBrowse);
  // Its caption is the system's; the prompt is shown inside it.
  HWND folders = nullptr;
  for (int tries = 0; folders == nullptr && tries < 100; ++tries) {
    for (const char* caption : {"Browse for Folder", "Browse For Folder", "Choose Rom Path"})
      if (folders == nullptr) folders = dialog.wait_for_dialog(caption, 0);
    if (folders == nullptr) ::Sleep(100);
  }
  ASSERT_NE(folders, nullptr) << "no folder dialog";
  bool prompt_shown = driver::window_text(folders) == "Choose Rom Path";
  for (HWND c = ::GetWindow(folders, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT))
    prompt_shown = prompt_shown || driver::window_text(c) == "Choose Rom Path";
  EXPECT_TRUE(prompt_shown);
  driver::press(folders, IDCANCEL);
  ASSERT_TRUE(driver::wait_until_gone(folders));
  ASSERT_TRUE(dialog.click(kNumber));
  EXPECT_EQ(dialog.text(kRomPath), before);
  close_and_wait();
}

// A drop as the shell hands it to the window: a DROPFILES block with the wide names.
HDROP make_drop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& p : paths) names += platform::to_utf16(p) + L'\0';
  names += L'\0';
  const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST(DroppedFolder, TheFirstFolderAmongTheDroppedFilesAsTheFolderDialogGivesIt) {
  fixtures::TempDir dir;
  const std::string games = dir.file("dropped \xC3\xA9 games");
  fixtures::make_dir(games);
  const std::string file = dir.file("a file.nes");
  fixtures::write_text(file, "x");
  const struct {
    std::vector<std::string> dropped;
    std::string folder;
  } cases[] = {
      {{file}, ""},
      {{dir.file("gone")}, ""},
      {{file, games + "\\"}, games},
      {{games, dir.path()}, games},
      {{"Z:\\"}, "Z:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped.back());
    const HDROP drop = make_drop(c.dropped);
    EXPECT_EQ(win32::dropped_folder(drop), c.folder);
    ::GlobalFree(drop);
  }
}

}  // namespace
