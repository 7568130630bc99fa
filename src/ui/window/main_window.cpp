// The main window: built from the control template, bound to the Settings, each button one call of the core.
#include "ui/window/main_window.h"

#include <algorithm>
#include <utility>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include "builder/run_action.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "ui/action_buttons.h"
#include "ui/cart_choice.h"
#include "ui/control_template.h"
#include "ui/games_choice.h"
#include "ui/run_strip_text.h"
#include "ui/window_texts.h"
#include "ui/window/choosers.h"
#include "ui/window/desktop_dialogs.h"
#include "ui/window/help.h"
#include "ui/window/log_colours.h"
#include "ui/window/readme_window.h"
#include "ui/window/save_log.h"
#include "ui/window/window_layout.h"
#include "ui/window/window_place.h"
#include "ui/window/window_settings.h"

using namespace tolvmm;

namespace tolvmm {

namespace {

using namespace control_id;

static_assert(kSwitchIds.size() == kSwitchFields.size() && kPathIds.size() == kPathFields.size());

// The controls a run leaves alone: the log's buttons, Help and Exit (which cancels the run first).
constexpr int kKeptDuringRun[] = {kClearLog, kSaveLog, kHelp, kExit};

// How often the window takes the run's events over while a run goes on: often enough for a smooth log and progress bar.
constexpr int kDeliveryIntervalMs = 10;

QString object_name_of(int id) { return QString::number(id); }

void store_window_value(const char* key, const std::string& value) {
  QSettings store = window_settings();
  store.setValue(QString::fromLatin1(key), QString::fromStdString(value));
  store.sync();
}

// The log's lines end in CR LF; the field breaks lines at LF alone, and a CR on its own breaks nothing.
QString log_display_text(std::string_view message) {
  QString text = QString::fromLocal8Bit(message.data(), static_cast<qsizetype>(message.size()));
  text.remove(QLatin1Char('\r'));
  return text;
}

// Each line of the message at the field's end, an alert or an error in its colour; the text itself is as it was.
void insert_coloured_lines(QPlainTextEdit& field, std::string_view message) {
  QTextCursor cursor = field.textCursor();
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    const std::string_view line = message.substr(0, end == std::string_view::npos ? message.size() : end + 1);
    message.remove_prefix(line.size());
    QTextCharFormat format;
    if (const QColor colour = line_colour(line_kind(line)); colour.isValid()) format.setForeground(colour);
    cursor.insertText(log_display_text(line), format);
  }
  field.setTextCursor(cursor);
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
                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ini_path_(std::move(ini_path)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kMainWindowTemplate.caption));
  setWindowIcon(QIcon(QStringLiteral(":/tolvmmw.png")));
  setAcceptDrops(true);

  base_ = base_units_of(font());
  // The design's size, with the run strip below it, is the smallest; the log takes whatever room the user adds.
  setMinimumSize(window_minimum_size(base_));
  resize(minimumSize());
  build_controls();
  build_run_strip();
  build_shortcuts();
  connect_controls();
  delivery_.setInterval(kDeliveryIntervalMs);
  connect(&delivery_, &QTimer::timeout, this, [this] { run_.deliver(); });

  desktop_ = desktop_dialogs(this);
  startup_settings(settings_, ini_path_, window_log_);
  refresh_controls();
  // The settings cannot be saved where they belong: told once the window is up, so that the box stands over it.
  if (const std::string& problem = program_dir_problem(); !problem.empty()) {
    QTimer::singleShot(0, this, [this, problem] {
      if (desktop_.warning) desktop_.warning(problem, kErrorCaption);
    });
  }

  if (!restore_window_place(*this)) centre_on_screen();
  findChild<QCheckBox*>(object_name_of(kNumber))->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
  // A run still going is cancelled and waited for, and what it changed is taken, before the settings are written.
  run_.finish();
  // The one place the settings are written: the window's end, whether by Exit or by the close box.
  if (!save_settings(settings_, ini_path_) && desktop_.warning) desktop_.warning(kUnableToSaveIni, kErrorCaption);
  store_window_place(*this);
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
    placed_.push_back({&c, widget});
  }
  place_controls();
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

void MainWindow::build_run_strip() {
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QString::fromLatin1(kProgressBarName));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFocusPolicy(Qt::NoFocus);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QString::fromLatin1(kCancelButtonName));
  cancel_->setAutoDefault(true);
  cancel_->setEnabled(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { cancel_run(); });
  games_ = new QPushButton(QString::fromUtf8(ui::kGamesButtonText), this);
  games_->setObjectName(QString::fromLatin1(kGamesButtonName));
  connect(games_, &QPushButton::clicked, this, [this] { open_games_list(); });
  games_file_ = stored_games_file();

  // The cartridge's choices: the label's mnemonic goes to the list.
  cart_size_label_ = new QLabel(QString::fromUtf8(ui::kCartSizeCaption), this);
  cart_size_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cart_size_ = new QComboBox(this);
  cart_size_->setObjectName(QString::fromLatin1(kCartSizeName));
  for (const ui::CartSizeChoice& c : ui::kCartSizeChoices) cart_size_->addItem(QString::fromLatin1(c.text));
  cart_size_label_->setBuddy(cart_size_);
  split_ = new QCheckBox(QString::fromUtf8(ui::kSplitCaption), this);
  split_->setObjectName(QString::fromLatin1(kSplitName));
  {
    const QSettings store = window_settings();
    cart_size_->setCurrentIndex(static_cast<int>(
        ui::cart_choice_of(store.value(QString::fromLatin1(ui::kCartSizeKey)).toString().toStdString())));
    split_->setChecked(ui::split_of(store.value(QString::fromLatin1(ui::kSplitKey)).toString().toStdString()));
  }
  connect(cart_size_, &QComboBox::currentIndexChanged, this, [this](int index) {
    store_window_value(ui::kCartSizeKey, ui::stored_cart_size(static_cast<std::size_t>(std::max(index, 0))));
    if (games_dialog_ != nullptr) games_dialog_->set_cartridge(cart().size);
  });
  connect(split_, &QCheckBox::toggled, this,
          [](bool on) { store_window_value(ui::kSplitKey, ui::stored_split(on)); });
  // Left to right along the strip, after the template's controls.
  setTabOrder(games_, cart_size_);
  setTabOrder(cart_size_, split_);
  setTabOrder(split_, cancel_);
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, [this] { cancel_run(); });
}

void MainWindow::build_shortcuts() {
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] { command(kHelp); });
  // The desktops' quit key (Command+Q on a Mac). Exit stays open during a run, and so does this: it cancels the run.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, [this] { command(kExit); });
}

void MainWindow::place_controls() {
  const QSize extra = size() - minimumSize();
  // A log shown to its end stays so: the new width wraps its lines anew, which would leave the view where it was.
  QScrollBar* scroll = log_field_ != nullptr ? log_field_->verticalScrollBar() : nullptr;
  const bool at_end = scroll != nullptr && scroll->value() == scroll->maximum();
  for (const PlacedControl& p : placed_) p.widget->setGeometry(control_rect(*p.control, base_, extra));
  if (progress_ != nullptr) progress_->setGeometry(progress_bar_rect(base_, extra));
  if (cancel_ != nullptr) cancel_->setGeometry(cancel_button_rect(base_, extra));
  if (games_ != nullptr) games_->setGeometry(games_button_rect(base_, extra));
  if (cart_size_label_ != nullptr) cart_size_label_->setGeometry(strip_choice_rect(kCartSizeLabelRect, base_, extra));
  if (cart_size_ != nullptr) cart_size_->setGeometry(strip_choice_rect(kCartSizeRect, base_, extra));
  if (split_ != nullptr) split_->setGeometry(strip_choice_rect(kSplitRect, base_, extra));
  if (at_end) scroll->setValue(scroll->maximum());
}

SessionCalls MainWindow::session_calls() {
  SessionCalls calls;
  // No wake: the timer takes the queue over while a run goes on.
  calls.event = [this](const Event& event) { take_event(event); };
  calls.finished = [this] {
    delivery_.stop();
    show_run_end();
    set_run_going(false);
    if (after_run_) std::exchange(after_run_, nullptr)();
  };
  return calls;
}

void MainWindow::take_event(const Event& event) {
  visit_event(
      event, [&](const LogMessage& e) { append_log(e.text); },
      [&](const SettingChanged& e) { take_change(e.change); },
      [&](const RunStarted& e) {
        progress_->setRange(0, static_cast<int>(std::max<std::size_t>(e.games, 1)));
        show_progress(0, e.games, 0);
      },
      [&](const Progress& e) { show_progress(e.done, e.total, e.bytes_written); },
      [&](const RunEnded& e) { run_succeeded_ = e.succeeded; },
      // The log tells of the rest.
      [](const GameFound&) {}, [](const GamePrepared&) {}, [](const GameSkipped&) {}, [](const AlertRaised&) {},
      // The log has a line for each part; the strip counts them.
      [&](const PartWritten&) { ++parts_shown_; },
      [](const SizeReported&) {}, [](const RomWritten&) {}, [](const FileLeftBehind&) {},
      [](const ProblemMet&) {},
      [](const RunCancelled&) {});
}

void MainWindow::show_progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  done_shown_ = done;
  total_shown_ = total;
  bytes_shown_ = bytes_written;
  progress_->setValue(static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(progress_->maximum()))));
  progress_->setFormat(QString::fromStdString(ui::progress_text(done, total, bytes_written)));
  progress_->setTextVisible(true);
}

void MainWindow::show_run_end() {
  const ui::RunEnd end = ui::run_end_of(run_succeeded_, run_.cancel_asked());
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setFormat(
      QString::fromStdString(ui::run_end_text(end, done_shown_, total_shown_, bytes_shown_, parts_shown_)));
  progress_->setTextVisible(true);
}

void MainWindow::start_run(std::function<void(Reporter&)> work) {
  if (run_.running()) return;
  done_shown_ = 0;
  total_shown_ = 0;
  bytes_shown_ = 0;
  parts_shown_ = 0;
  run_succeeded_ = false;
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  set_run_going(true);
  run_.start_work(std::move(work));
  delivery_.start();
}

void MainWindow::start_action(Action action) {
  // The run reads its own copy of the record; what it changes comes back as events.
  start_run([settings = settings_, action, ini = ini_path_, games = games_file_, cart = cart()](Reporter& reporter) {
    ui::run_window_action(action, settings, reporter, RunOptions{ini, 0, cart}, games);
  });
}

CartOptions MainWindow::cart() const {
  return ui::cart_options(static_cast<std::size_t>(std::max(cart_size_->currentIndex(), 0)), split_->isChecked());
}

void MainWindow::cancel_run() {
  if (!run_.running()) return;
  run_.cancel();
  cancel_->setEnabled(false);
}

void MainWindow::open_games_list() {
  if (run_.running()) return;
  if (games_dialog_ != nullptr) {
    games_dialog_->raise();
    games_dialog_->activateWindow();
    return;
  }
  // Built on the run's thread from a List Menu run over the whole folder, then shown on this one.
  gathered_.clear();
  after_run_ = [this] {
    tolvmm::GamesList list = ui::games_list_over(std::exchange(gathered_, {}), games_file_);
    const std::uint64_t base = ui::menu_base_bytes(settings_, ini_path_);
    const auto save_to = [this](const tolvmm::GamesList& games, const std::string& path, std::string& message) {
      return ui::save_games_list(games, path, settings_, ini_path_, message);
    };
    games_dialog_ = new GamesDialog(std::move(list), base, desktop_, save_to,
                                    [this](const std::string& path) { games_file_ = path; }, this);
    games_dialog_->setAttribute(Qt::WA_DeleteOnClose);
    games_dialog_->set_cartridge(cart().size);
    games_dialog_->show();
  };
  start_run([this, settings = settings_, ini = ini_path_](Reporter& reporter) {
    ui::gather_menu_games(settings, reporter, RunOptions{ini, 0}, gathered_);
  });
}

void MainWindow::set_run_going(bool going) {
  if (going) focus_before_run_ = focusWidget();
  for (const PlacedControl& p : placed_) {
    const ControlKind kind = p.control->kind;
    if (kind == ControlKind::GroupBox || kind == ControlKind::LogField) continue;
    const bool kept = std::find(std::begin(kKeptDuringRun), std::end(kKeptDuringRun), p.control->id) !=
                      std::end(kKeptDuringRun);
    if (!kept) p.widget->setEnabled(!going);
  }
  cancel_->setEnabled(going);
  games_->setEnabled(!going);
  cart_size_->setEnabled(!going);
  split_->setEnabled(!going);
  escape_->setEnabled(going);
  if (going) {
    // The focus leaves the disabled button for the log, where a second Enter or Space does nothing: neither another run
    // nor a Cancel that was not meant. Escape cancels.
    log_field_->setFocus(Qt::OtherFocusReason);
  } else if (focus_before_run_ != nullptr && focus_before_run_->isEnabled()) {
    focus_before_run_->setFocus(Qt::OtherFocusReason);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window waits for the run it cancels, so that nothing it wrote is left half done.
  run_.finish();
  QWidget::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_controls();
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
  std::string chosen = settings_.*p->field;
  if (choose_file(desktop_, filter, chosen)) p->edit->setText(path_to_qt(chosen));
  copy_field(id);
}

void MainWindow::take_rom_folder(const std::string& folder) {
  if (folder.empty() || folder.size() > kPathFieldMax) return;
  path_control(kRomPath)->edit->setText(path_to_qt(folder));
  copy_field(kRomPath);
}

void MainWindow::command(int id) {
  if (const std::optional<Action> action = tolvmm::ui::action_of(id)) {
    start_action(*action);
    return;
  }
  if (const tolvmm::ui::FileBrowse* browse = tolvmm::ui::file_browse_of(id)) {
    browse_file(browse->field, file_filter(*browse->filter));
    return;
  }
  switch (id) {
    case kRomPathBrowse: {
      std::string chosen = settings_.rompath;
      if (choose_folder(desktop_, chosen)) take_rom_folder(chosen);
      break;
    }
    case kClearLog:
      clear_log();
      break;
    case kSaveLog:
      save_log(desktop_, log_.text());
      break;
    case kHelp:
      // A desktop that has no opener to start: the readme is shown in a window of the program's own instead.
      if (show_help(desktop_, window_log_) == HelpShown::NotOpened) show_readme_window(path_to_qt(readme_path()), this);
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
  insert_coloured_lines(*log_field_, message);
  log_field_->ensureCursorVisible();
  log_field_->verticalScrollBar()->setValue(log_field_->verticalScrollBar()->maximum());
}

bool MainWindow::handle_drag(QEvent* event) {
  // The ROM folder field is closed while a run goes on; so is the way in by a drop.
  if (run_.running()) return false;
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

}  // namespace tolvmm
