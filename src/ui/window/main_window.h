// The program's one window: the log, the seven switches, the five path fields and the action buttons.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "settings/settings.h"
#include "ui/window/control_template.h"
#include "ui/window/dialog_units.h"

class QCheckBox;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;

// Owns the live Settings for its whole life and keeps them and the controls equal both ways. It reads the settings
// file when it opens and writes it once, when it is destroyed (it deletes itself when closed).
// Every control with an identifier carries it, in digits, as its object name ("1009").
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(std::string ini_path, QWidget* parent = nullptr);
  ~MainWindow() override;

  Settings& settings() { return settings_; }
  const std::string& ini_path() const { return ini_path_; }
  DialogBaseUnits base_units() const { return base_; }

  // The folder becomes the ROM folder, field and rompath, as if chosen with its ".." button.
  void take_rom_folder(const std::string& folder);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct SwitchControl {
    int id;
    QCheckBox* box;
    bool Settings::*field;
  };
  struct PathControl {
    int id;
    QLineEdit* edit;
    std::string Settings::*field;
  };

  // A control of the template and the widget that realises it.
  struct PlacedControl {
    const ControlTemplate* control;
    QWidget* widget;
  };

  void build_controls();
  // Every control where the layout puts it at the window's current size.
  void place_controls();
  void connect_controls();
  void centre_on_screen();
  void refresh_controls();
  void command(int id);
  void copy_field(int id);
  PathControl* path_control(int id);
  void browse_file(int id, const platform::FileFilter& filter);
  void show_appended(std::string_view message);
  bool handle_drag(QEvent* event);

  Settings settings_;
  std::string ini_path_;
  DialogBaseUnits base_;
  QPlainTextEdit* log_ = nullptr;
  std::vector<SwitchControl> switches_;
  std::vector<PathControl> paths_;
  std::vector<PlacedControl> placed_;
  qint64 last_repaint_ms_ = 0;
};

// The first local folder among dropped items, as the folder chooser would give it; empty when there is none.
std::string dropped_folder(const QMimeData* data);
