// The window tests' shared fixtures: stand-in dialogs, the window on a program folder of its own, games.
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "settings/program_dir.h"
#include "ui/window/desktop_dialogs.h"

using namespace tolvmm;

namespace window_test {

// Every hook records its request before it looks at the answer, so a cancelled chooser still
// leaves its entry. The answer is read when a hook runs, so a test may change it between clicks.
// The hooks hold a pointer to this object, which must outlive the window.
Desktop StandInDialogs::desktop() {
  Desktop hooks;
  hooks.warning = [this](const std::string& text, const std::string& caption) { warnings.push_back({text, caption}); };
  hooks.pick_folder = [this](const std::string& prompt, std::string& path) {
    folder_prompts.push_back(prompt);
    folder_starts.push_back(path);
    if (!answer) return false;
    path = *answer;
    return true;
  };
  const auto file_chooser = [this](bool save) {
    // The flag is copied because the outer call has returned by the time a hook runs.
    return [this, save](const std::string& title, const FileFilter& filter, std::string& path) {
      file_requests.push_back({title, filter, path, save});
      if (!answer) return false;
      path = *answer;
      return true;
    };
  };
  hooks.pick_file = file_chooser(false);
  hooks.pick_save_file = file_chooser(true);
  hooks.open_document = [this](const std::string& path) {
    opened.push_back(path);
    return opens;
  };
  return hooks;
}

QString as_displayed(const std::string& log) {
  QString text = QString::fromStdString(log);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// The images are made first because the variables list names a game by the checksum of its data
// after the header. The odd mapper's game gets no entry, and the zipped one is keyed by the image
// inside the archive, not by the archive.
GameFolder make_game_folder(const std::string& base) {
  using fixtures::make_ines;
  GameFolder g;
  g.roms = base + "/games";
  fixtures::make_dir(g.roms);
  const fixtures::Bytes star = make_ines(0, 2, 1, 11);
  const fixtures::Bytes cave = make_ines(4, 8, 4, 12);
  const fixtures::Bytes odd = make_ines(5, 2, 1, 13);  // a mapper the emulator lacks
  const fixtures::Bytes loop = make_ines(1, 1, 1, 14);
  fixtures::write_file(g.roms + "/Star Garden (PD) [!].nes", star);
  fixtures::write_file(g.roms + "/Cave Runner (PD) [b1].nes", cave);
  fixtures::write_file(g.roms + "/Odd Mapper (PD).nes", odd);
  fixtures::make_zip(g.roms + "/Rocket Loop (PD).zip", {{"Rocket Loop (PD).nes", loop}});
  fixtures::write_text(g.roms + "/notes.txt", "not a game");

  g.emulator_image = base + "/emulator.gba";
  fixtures::write_file(g.emulator_image, fixtures::make_bytes(3001, 1));
  g.splash = base + "/title.raw";
  fixtures::write_file(g.splash, fixtures::make_bytes(2048, 2));
  g.vars = base + "/vars.txt";
  fixtures::write_text(g.vars, "Tolvane variables list\r\n"
                               "- Sprite following Variables\r\n" +
                                   fixtures::crc_hex_after_header(star) + "|Star Garden|16|-3\r\n" +
                                   fixtures::crc_hex_after_header(cave) + "|Cave Runner Deluxe|2|0\r\n" +
                                   fixtures::crc_hex_after_header(loop) + "|Rocket Loop|\r\n");
  return g;
}

// Both folders are process-wide state, so they are set anew for each test. QSettings::setPath does
// not reach QSettings objects that already exist, so it has to run before a window opens.
void WindowTest::SetUp() {
  set_program_dir(program_folder());
  // The window keeps its place in Qt's settings: each test in a configuration folder of its own.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.file("config")));
}

// A test may have deleted the window itself; the QPointer is then null and the delete does
// nothing. Pending deletions are run here so that none reaches the next test.
void WindowTest::TearDown() {
  delete window.data();
  process_deletions();
}

const std::string& WindowTest::log_text() const {
  static const std::string none;
  return window ? window->log_text() : none;
}

void WindowTest::clear_log() {
  if (window) window->clear_log();
}

void WindowTest::log_message(const char* format, ...) {
  char buffer[kLogMessageMax + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, not what fitted. A text five bytes
  // over the limit gives n = kLogMessageMax + 5, and the cut keeps the view inside the buffer.
  if (n >= 0) log_append(std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kLogMessageMax)));
}

void WindowTest::log_append(std::string_view text) {
  if (window) window->log().message(text);
}

// The QPointer does not own the window, so a test that opens a second one deletes the first
// beforehand, or TearDown would never reach it.
MainWindow& WindowTest::open_window() {
  window = new MainWindow(ini());
  dialogs.install(*window);
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  return *window;
}

void WindowTest::process_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void WindowTest::press(int id) {
  auto* button = control<QAbstractButton>(id);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

void WindowTest::click(int id) {
  press(id);
  wait_for_run();
}

bool wait_until(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kWaitLimitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents leaves deferred deletions alone, so without this line a wait for an object to
    // go could run to the limit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void WindowTest::wait_for_run() {
  if (window.isNull()) return;
  // The click may have closed the window, so it is tested for null again on each turn, before
  // run_going is asked.
  EXPECT_TRUE(wait_until([this] { return window.isNull() || !window->run_going(); })) << "the run never ended";
}

std::string WindowTest::field(int id) { return path_from_qt(control<QLineEdit>(id)->text()); }

void WindowTest::type_into(int id, const std::string& text) {
  auto* edit = control<QLineEdit>(id);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

}  // namespace window_test
