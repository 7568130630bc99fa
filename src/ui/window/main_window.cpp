// The main window: built from the control template, bound to the Settings, each button one call of the core.
#include "ui/window/main_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include "builder/run_builder.h"
#include "builder/size_estimate.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "ui/window/choosers.h"
#include "ui/window/control_template.h"
#include "ui/window/desktop_dialogs.h"
#include "ui/window/help.h"
#include "ui/window/save_log.h"

using namespace tolvmm;

namespace {

using namespace control_id;

// The control of each switch and path field, in the order of the settings table.
constexpr std::array<int, kSwitchFields.size()> kSwitchIds = {kNumber,   kShowSmall, kLookupName, kCleanList,
                                                              kUseVars, kPadSize,   kUseSplash};
constexpr std::array<int, kPathFields.size()> kPathIds = {kRomPath, kTolvane, kRomFile, kVarsFile, kSplashFile};

// While a run goes on no events are handled, so the log is painted from time to time as it grows.
constexpr qint64 kLogRepaintIntervalMs = 100;

QString object_name_of(int id) { return QString::number(id); }

// The log's lines end in CR LF; the field breaks lines at LF alone, and a CR on its own breaks nothing.
QString log_display_text(std::string_view message) {
  QString text = QString::fromLocal8Bit(message.data(), static_cast<qsizetype>(message.size()));
  text.remove(QLatin1Char('\r'));
  return text;
}

}  // namespace

std::string dropped_folder(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString local = url.toLocalFile();
    if (!QFileInfo(local).isDir()) continue;
    // As the folder chooser gives it: no final separator unless it is the root.
    return path_from_qt(QDir::toNativeSeparators(QDir::cleanPath(local)));
  }
  return {};
}

MainWindow::MainWindow(std::string ini_path, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ini_path_(std::move(ini_path)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kMainWindowTemplate.caption));
  setWindowIcon(QIcon(QStringLiteral(":/tolvmmw.png")));
  setAcceptDrops(true);

  base_ = base_units_of(font());
  setFixedSize(dialog_x_to_pixels(kMainWindowTemplate.w, base_), dialog_y_to_pixels(kMainWindowTemplate.h, base_));
  build_controls();
  connect_controls();

  desktop_ = desktop_dialogs(this);
  startup_settings(settings_, ini_path_, reporter_);
  refresh_controls();
  // The settings cannot be saved where they belong: told once the window is up, so that the box stands over it.
  if (const std::string& problem = program_dir_problem(); !problem.empty()) {
    QTimer::singleShot(0, this, [this, problem] {
      if (desktop_.warning) desktop_.warning(problem, kErrorCaption);
    });
  }

  centre_on_screen();
  findChild<QCheckBox*>(object_name_of(kNumber))->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
  // The one place the settings are written: the window's end, whether by Exit or by the close box.
  if (!save_settings(settings_, ini_path_) && desktop_.warning) desktop_.warning(kUnableToSaveIni, kErrorCaption);
}

void MainWindow::clear_log() {
  log_.clear();
  log_field_->clear();
}

void MainWindow::take_change(const SettingChange& change) {
  apply_change(settings_, change);
  refresh_controls();
}

void MainWindow::build_controls() {
  std::vector<QGroupBox*> groups;
  for (const ControlTemplate& c : kMainWindowControls) {
    const QString caption = QString::fromUtf8(c.caption);
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::GroupBox: {
        auto* group = new QGroupBox(caption, this);
        // A frame only: the controls drawn inside it take the clicks.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        groups.push_back(group);
        widget = group;
        break;
      }
      case ControlKind::LogField: {
        log_field_ = new QPlainTextEdit(this);
        log_field_->setReadOnly(true);
        log_field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        log_field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Not a tab stop, but the user may click into it to select and copy.
        log_field_->setFocusPolicy(Qt::ClickFocus);
        widget = log_field_;
        break;
      }
      case ControlKind::CheckBox:
        widget = new QCheckBox(caption, this);
        break;
      case ControlKind::PathField: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(static_cast<int>(kPathFieldMax));
        // A folder dropped on a path field goes to the ROM folder like any other drop on the window.
        edit->installEventFilter(this);
        widget = edit;
        break;
      }
      case ControlKind::PushButton:
      case ControlKind::DefaultButton: {
        auto* button = new QPushButton(caption, this);
        // Enter presses the button that has the focus; no button is the window's default for Enter.
        button->setAutoDefault(true);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        widget = button;
        break;
      }
    }
    if (c.id != kNoId) widget->setObjectName(object_name_of(c.id));
    widget->setGeometry(dialog_rect_to_pixels(c.x, c.y, c.w, c.h, base_));
  }
  // Frames lie beneath the controls they surround, whatever their place in the template.
  for (QGroupBox* group : groups) group->lower();

  for (std::size_t i = 0; i < kSwitchFields.size(); ++i)
    switches_.push_back({kSwitchIds[i], findChild<QCheckBox*>(object_name_of(kSwitchIds[i])), kSwitchFields[i].member});
  for (std::size_t i = 0; i < kPathFields.size(); ++i)
    paths_.push_back({kPathIds[i], findChild<QLineEdit*>(object_name_of(kPathIds[i])), kPathFields[i].member});
}

void MainWindow::connect_controls() {
  for (const SwitchControl& s : switches_) {
    connect(s.box, &QCheckBox::toggled, this, [this, field = s.field](bool on) { settings_.*field = on; });
  }
  for (const PathControl& p : paths_) {
    connect(p.edit, &QLineEdit::textEdited, this, [this, id = p.id] { copy_field(id); });
  }
  for (const ControlTemplate& c : kMainWindowControls) {
    if (c.kind != ControlKind::PushButton && c.kind != ControlKind::DefaultButton) continue;
    auto* button = findChild<QPushButton*>(object_name_of(c.id));
    connect(button, &QPushButton::clicked, this, [this, id = c.id] { command(id); });
  }
}

void MainWindow::centre_on_screen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The client area is what is centred: the frame the desktop adds is not known before the window is shown.
  setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void MainWindow::refresh_controls() {
  for (const SwitchControl& s : switches_) {
    if (s.box->isChecked() == settings_.*s.field) continue;
    const QSignalBlocker block(s.box);
    s.box->setChecked(settings_.*s.field);
  }
  for (const PathControl& p : paths_) {
    const QString text = path_to_qt(settings_.*p.field);
    if (p.edit->text() != text) p.edit->setText(text);
  }
}

MainWindow::PathControl* MainWindow::path_control(int id) {
  for (PathControl& p : paths_)
    if (p.id == id) return &p;
  return nullptr;
}

void MainWindow::copy_field(int id) {
  if (PathControl* p = path_control(id)) settings_.*p->field = path_from_qt(p->edit->text());
}

void MainWindow::browse_file(int id, const FileFilter& filter) {
  PathControl* p = path_control(id);
  std::string chosen;
  if (choose_file(desktop_, filter, chosen)) p->edit->setText(path_to_qt(chosen));
  copy_field(id);
}

void MainWindow::take_rom_folder(const std::string& folder) {
  if (folder.empty() || folder.size() > kPathFieldMax) return;
  path_control(kRomPath)->edit->setText(path_to_qt(folder));
  copy_field(kRomPath);
}

void MainWindow::command(int id) {
  // A run is one synchronous call: no input is handled until it returns.
  const auto run = [](auto&& operation) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    operation();
    QGuiApplication::restoreOverrideCursor();
  };
  switch (id) {
    case kRomPathBrowse: {
      std::string chosen;
      if (choose_folder(desktop_, chosen)) take_rom_folder(chosen);
      break;
    }
    case kSplashBrowse:
      browse_file(kSplashFile, kSplashFilter);
      break;
    case kTolvaneBrowse:
      browse_file(kTolvane, kTolvaneFilter);
      break;
    case kRomFileBrowse:
      browse_file(kRomFile, kMenuRomFilter);
      break;
    case kVarsBrowse:
      browse_file(kVarsFile, kVarsListFilter);
      break;
    case kCheckSize:
      run([this] { estimate_size(settings_, reporter_); });
      break;
    case kListRoms:
      run([this] { run_builder(settings_, RunMode::ListRoms, reporter_, ini_path_); });
      break;
    case kListMenu:
      run([this] { run_builder(settings_, RunMode::ListMenu, reporter_, ini_path_); });
      break;
    case kCheckBad:
      run([this] { run_builder(settings_, RunMode::CheckBad, reporter_, ini_path_); });
      break;
    case kMakeRom:
      run([this] { run_builder(settings_, RunMode::MakeRom, reporter_, ini_path_); });
      break;
    case kClearLog:
      clear_log();
      break;
    case kSaveLog:
      save_log(desktop_, log_.text());
      break;
    case kHelp:
      if (show_help(desktop_, reporter_) == HelpShown::NotOpened && desktop_.warning)
        desktop_.warning(kReadmeNotOpened, kErrorCaption);
      break;
    case kExit:
      close();
      break;
    default:
      break;
  }
}

void MainWindow::append_log(std::string_view message) {
  log_.message(message);
  if (message.empty()) return;
  log_field_->moveCursor(QTextCursor::End);
  log_field_->insertPlainText(log_display_text(message));
  log_field_->ensureCursorVisible();
  log_field_->verticalScrollBar()->setValue(log_field_->verticalScrollBar()->maximum());
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (isVisible() && now - last_repaint_ms_ >= kLogRepaintIntervalMs) {
    last_repaint_ms_ = now;
    log_field_->repaint();
  }
}

bool MainWindow::handle_drag(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (dropped_folder(drag->mimeData()).empty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::string folder = dropped_folder(drop->mimeData());
      if (folder.empty()) return false;
      take_rom_folder(folder);
      drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!handle_drag(event)) event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!handle_drag(event)) event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!handle_drag(event)) event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (handle_drag(event)) return true;
  return QWidget::eventFilter(watched, event);
}
