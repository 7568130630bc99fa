// The program's one window: the log, the seven switches, the five path fields and the action buttons.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"
#include "platform/log_sink.h"
#include "settings/settings.h"
#include "ui/window/desktop_dialogs.h"
#include "ui/window/dialog_units.h"

class QCheckBox;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;

// Owns the live Settings and the log for its whole life and keeps them and the controls equal both ways. It reads the
// settings file when it opens and writes it once, when it is destroyed (it deletes itself when closed). Each action
// runs with the window as its reporter: the log grows in the field, and what a run changes shows at once.
// Every control with an identifier carries it, in digits, as its object name ("1009").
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
  tolvmm::LogSink& log() { return reporter_; }
  void clear_log();

  // A value a run changed, taken into the record and shown.
  void take_change(const tolvmm::SettingChange& change);

  // The desktop's requests (message boxes, choosers, the opener): Qt's own unless replaced.
  void set_desktop(Desktop desktop) { desktop_ = std::move(desktop); }

  // The folder becomes the ROM folder, field and rompath, as if chosen with its ".." button.
  void take_rom_folder(const std::string& folder);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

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
  // What the runs started from the window report to.
  class WindowReporter : public tolvmm::Reporter {
   public:
    explicit WindowReporter(MainWindow& window) : window_(window) {}
    void message(std::string_view text) override { window_.append_log(text); }
    void setting_changed(const tolvmm::SettingChange& change) override { window_.take_change(change); }

   private:
    MainWindow& window_;
  };

  void build_controls();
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
  WindowReporter reporter_{*this};
  QPlainTextEdit* log_field_ = nullptr;
  std::vector<SwitchControl> switches_;
  std::vector<PathControl> paths_;
  qint64 last_repaint_ms_ = 0;
};

// The first local folder among dropped items, as the folder chooser would give it; empty when there is none.
std::string dropped_folder(const QMimeData* data);
