// The program's one window: the log, the seven switches, the five path fields and the action buttons.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/events.h"
#include "builder/run_action.h"
#include "platform/log_sink.h"
#include "session/run_session.h"
#include "settings/settings.h"
#include "ui/control_template.h"
#include "ui/window/desktop_dialogs.h"
#include "ui/window/dialog_units.h"
#include "ui/window/games_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace tolvmm {

// Owns the live Settings and the log for its whole life and keeps them and the controls equal both ways. It reads the
// settings file when it opens and writes it once, when it is destroyed (it deletes itself when closed). Each action
// runs through the run session, whose events the window takes over from a timer: the log grows in the field, and
// what a run changes shows at once.
// Every control with an identifier carries it, in digits, as its object name ("1009"). The keys: each button's mnemonic
// (Alt and its underlined letter), F1 for Help, Ctrl+Q for Exit, and Escape for Cancel during a run.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(std::string ini_path, QWidget* parent = nullptr);
  ~MainWindow() override;

  tolvmm::Settings& settings() { return settings_; }
  const std::string& ini_path() const { return ini_path_; }
  DialogBaseUnits base_units() const { return base_; }

  // The log: its whole text (what Save Log writes), the sink that appends to it and to the field, and Clear Log.
  const std::string& log_text() const { return log_.text(); }
  tolvmm::LogSink& log() { return window_log_; }
  void clear_log();

  // A value a run changed, taken into the record and shown.
  void take_change(const tolvmm::SettingChange& change);

  // The desktop's requests (message boxes, choosers, the opener): Qt's own unless replaced.
  void set_desktop(Desktop desktop) { desktop_ = std::move(desktop); }

  // The folder becomes the ROM folder, field and rompath, as if chosen with its ".." button.
  void take_rom_folder(const std::string& folder);

  // Whether an action is running on its thread; while it is, the actions, the switches and the path fields are
  // disabled and Cancel (or Escape) stops it. Once it has ended, the strip says how (done, cancelled, failed) and the
  // bar is empty again.
  bool run_going() const { return run_.running(); }
  void cancel_run();

  // The Games list: a List Menu run over the whole folder builds it, then it opens over the games file kept (its
  // games first, in its order, with its titles; the others unchecked). Every action then takes the file saved.
  void open_games_list();
  GamesDialog* games_dialog() const { return games_dialog_; }
  const std::string& games_file() const { return games_file_; }

  // The cartridge's choices in the strip, kept in the window's own settings file as they change: what Make Rom and
  // Check Size are told (tolvmm's --cart-size and --split), and what the Games list counts against.
  tolvmm::CartOptions cart() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Closing during a run cancels it and waits for it first.
  void closeEvent(QCloseEvent* event) override;

 private:
  struct SwitchControl {
    int id;
    QCheckBox* box;
    bool tolvmm::Settings::*field;
  };
  struct PathControl {
    int id;
    QLineEdit* edit;
    std::string tolvmm::Settings::*field;
  };
  // The window's own lines (start-up, Help) into the log.
  class WindowLog : public tolvmm::LogSink {
   public:
    explicit WindowLog(MainWindow& window) : window_(window) {}
    void message(std::string_view text) override { window_.append_log(text); }

   private:
    MainWindow& window_;
  };

  // A control of the template and the widget that realises it.
  struct PlacedControl {
    const ControlTemplate* control;
    QWidget* widget;
  };

  void build_controls();
  // The progress bar and Cancel, below the template's controls.
  void build_run_strip();
  // F1 and the quit key.
  void build_shortcuts();
  // Every control where the layout puts it at the window's current size.
  void place_controls();
  // The window's adapter of the run session: its calls, and each event of a run taken into the window.
  tolvmm::SessionCalls session_calls();
  void take_event(const tolvmm::Event& event);
  // Starts work on the run session with the strip reset and the controls locked; nothing while a run is going.
  void start_run(std::function<void(tolvmm::Reporter&)> work);
  void start_action(tolvmm::Action action);
  void set_run_going(bool going);
  void show_progress(std::size_t done, std::size_t total, std::uint64_t bytes_written);
  // The strip once the run has ended: how it ended, and the bar reset.
  void show_run_end();
  void connect_controls();
  void centre_on_screen();
  void refresh_controls();
  void command(int id);
  void copy_field(int id);
  PathControl* path_control(int id);
  void browse_file(int id, const FileFilter& filter);
  void append_log(std::string_view message);
  bool handle_drag(QEvent* event);

  tolvmm::Settings settings_;
  std::string ini_path_;
  DialogBaseUnits base_;
  Desktop desktop_;
  tolvmm::LogText log_;
  WindowLog window_log_{*this};
  QPlainTextEdit* log_field_ = nullptr;
  std::vector<SwitchControl> switches_;
  std::vector<PathControl> paths_;
  std::vector<PlacedControl> placed_;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* games_ = nullptr;
  QLabel* cart_size_label_ = nullptr;
  QComboBox* cart_size_ = nullptr;
  QCheckBox* split_ = nullptr;
  QPointer<GamesDialog> games_dialog_;
  // The games file every action takes (empty: the whole folder), kept in the window's own settings file.
  std::string games_file_;
  // What the Games list's run prepared, written by its thread and read once it has ended.
  std::vector<tolvmm::GameFacts> gathered_;
  // Done on the window's thread when the run that is going has ended.
  std::function<void()> after_run_;
  QShortcut* escape_ = nullptr;
  QPointer<QWidget> focus_before_run_;
  std::size_t done_shown_ = 0;
  std::size_t total_shown_ = 0;
  std::uint64_t bytes_shown_ = 0;
  std::size_t parts_shown_ = 0;  // the menu ROMs a split run made or planned
  bool run_succeeded_ = false;  // what the run's RunEnded said
  // Takes the session's events over while a run goes on: often enough for a smooth log and progress bar.
  QTimer delivery_;
  // Last: destroyed first, so that a run still going ends before the controls it reports to.
  tolvmm::RunSession run_{session_calls()};
};

// The object names of the run strip's controls, which have no identifier of the template.
inline constexpr const char* kProgressBarName = "progress";
inline constexpr const char* kCancelButtonName = "cancel";
inline constexpr const char* kGamesButtonName = "games";
inline constexpr const char* kCartSizeName = "cart_size";
inline constexpr const char* kSplitName = "split";

// The first local folder among dropped items, as the folder chooser would give it; empty when there is none.
std::string dropped_folder(const QMimeData* data);

}  // namespace tolvmm
