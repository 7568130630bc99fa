// What the window's tests share: stand-in dialogs, a program folder of its own, the window, a folder of games.
#pragma once

#include <gtest/gtest.h>

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "ui/window/main_window.h"

namespace window_test {

using namespace tolvmm;

// Stand-ins for the desktop: every request is recorded, with where its chooser starts; the choosers answer with
// `answer` (nullopt: the user cancels).
struct StandInDialogs {
  struct Warning {
    std::string text;
    std::string caption;
  };
  struct FileRequest {
    std::string title;
    FileFilter filter;
    std::string start;
    bool save = false;  // the chooser for saving, which asks before replacing
  };
  std::vector<Warning> warnings;
  std::vector<std::string> folder_prompts;
  std::vector<std::string> folder_starts;
  std::vector<FileRequest> file_requests;
  std::vector<std::string> opened;
  bool opens = true;  // whether the desktop manages to open a document
  std::optional<std::string> answer;

  // The stand-ins as the window's desktop.
  Desktop desktop();
  void install(MainWindow& window) { window.set_desktop(desktop()); }
};

// Processes events (deferred deletions too) until done() holds; false when it did not within kWaitLimitMs, a generous bound for a slow machine.
inline constexpr qint64 kWaitLimitMs = 60000;
bool wait_until(const std::function<bool()>& done);

// The log's text as the log field shows it: CR LF line ends as plain line breaks.
QString as_displayed(const std::string& log);

// A folder of games with everything a menu needs, made by the test: four iNES images (one a bad dump, one with
// a mapper the emulator lacks, one zipped), an emulator image, a splash picture and a variables list.
struct GameFolder {
  std::string roms;      // without a final separator
  std::string emulator_image;
  std::string splash;
  std::string vars;
};
GameFolder make_game_folder(const std::string& base);

// Each test gets a program folder of its own (the settings file and relative names live there) and a window opened
// on it and shown, with the stand-in dialogs in place of the window's own.
class WindowTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  MainWindow& open_window();
  // Runs the deletions that closing the window has asked for.
  void process_deletions();

  template <class Widget>
  Widget* control(int id) {
    Widget* w = window->findChild<Widget*>(QString::number(id));
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
  }
  // The open window's log (empty without a window), and what a test appends to it, as a run would.
  const std::string& log_text() const;
  void clear_log();
  void log_message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void log_append(std::string_view text);

  // Clicks the control and, when that started a run, waits for the run to end.
  void click(int id);
  // Only clicks: a run it starts goes on.
  void press(int id);
  void wait_for_run();
  std::string field(int id);
  // Replaces a path field's text by typing, as a user would.
  void type_into(int id, const std::string& text);

  std::string ini() const { return dir.file("tolvmmw.ini"); }
  std::string program_folder() const { return dir.path() + "/"; }

  fixtures::TempDir dir;
  QPointer<MainWindow> window;
  StandInDialogs dialogs;
};

}  // namespace window_test
