// The Games list window: the table over the list, its filter, Move Up/Down, the running total and Save.
#include "ui/window/games_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/window_texts.h"
#include "ui/window/window_settings.h"

namespace tolvmm {

namespace {

// Shows a games list in a table where games can be ticked, retitled, filtered and reordered, and
// writes it to a file the user picks. The dialog owns the list and the model edits that same list
// by reference, so nothing has to be copied back before saving. Each accepted change ends in the
// model's edited signal, which has the total recounted. The filter only hides rows, so a table row
// number is also the game's index in the list. Saving or forgetting stores the file's path first
// and then tells the saved callback.
constexpr const char* kRowMime = "application/x-tolvmm-games-row";
using ui::kGamesFileKey;

}  // namespace

// A key that was never stored reads as an empty string, the same value forget() stores.
std::string stored_games_file() {
  return path_from_qt(window_settings().value(QString::fromLatin1(kGamesFileKey)).toString());
}

void store_games_file(const std::string& path) {
  QSettings store = window_settings();
  store.setValue(QString::fromLatin1(kGamesFileKey), path_to_qt(path));
  // Writes the value out now rather than when the settings object gets round to it.
  store.sync();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int GamesTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int GamesTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant GamesTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const tolvmm::GamesListRow& r = list_.row(static_cast<std::size_t>(index.row()));
  if (index.column() == In && role == Qt::CheckStateRole) return r.included ? Qt::Checked : Qt::Unchecked;
  // Display and edit share one text, so the title editor opens on what the cell shows. The In
  // column falls to the default below and has no text beside its box.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case Title: return path_to_qt(r.title);
    case File: return path_to_qt(r.file);
    case Size: return QString::number(r.size);
    case DatabaseName: return path_to_qt(r.database_name);
    default: return {};
  }
}

QVariant GamesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1 for the reader, though indexes start at 0.
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case In:
    case Title:
    case File:
    case Size:
    case DatabaseName:
      return QString::fromUtf8(ui::kGamesColumns[section]);
    default: return {};
  }
}

// Takes only a tick in In or new text in Title, the two cells flags() opens to the user. Anything
// else returns false and sends no signal.
bool GamesTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const auto i = static_cast<std::size_t>(index.row());
  if (index.column() == In && role == Qt::CheckStateRole) {
    // Only a full check counts as included; any other state takes the game out.
    list_.set_included(i, value.toInt() == Qt::Checked);
  } else if (index.column() == Title && role == Qt::EditRole) {
    list_.set_title(i, path_from_qt(value.toString()));
  } else {
    return false;
  }
  // dataChanged has the view redraw the cell; edited tells the dialog that the total may differ.
  emit dataChanged(index, index);
  emit edited();
  return true;
}

Qt::ItemFlags GamesTableModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the space outside the cells. It must accept drops too, or a row
  // could not be dropped between rows or below the last.
  Qt::ItemFlags f = Qt::ItemIsDropEnabled;
  if (!index.isValid()) return f;
  f |= Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (index.column() == In) f |= Qt::ItemIsUserCheckable;
  if (index.column() == Title) f |= Qt::ItemIsEditable;
  return f;
}

QStringList GamesTableModel::mimeTypes() const { return {QString::fromLatin1(kRowMime)}; }

// The drag carries just the row number as decimal text, "4" for the fifth row. The first index is
// enough because the table selects a single row, whose cells share that number. The caller takes
// ownership of the object.
QMimeData* GamesTableModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRowMime), QByteArray::number(indexes.front().row()));
  return data;
}

bool GamesTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) {
  if (action != Qt::MoveAction || data == nullptr || !data->hasFormat(QString::fromLatin1(kRowMime))) return false;
  bool ok = false;
  const int from = data->data(QString::fromLatin1(kRowMime)).toInt(&ok);
  // The number is read back from text, so it is checked against the present rows before it is used
  // as an index.
  if (!ok || from < 0 || from >= rowCount()) return false;
  // Dropped onto a row: before it; between rows: before the one below; below the last: at the end.
  const int before = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
  // before may equal the row count, meaning the end, while move_row needs the row the game finally
  // has; drop_place turns one into the other.
  move_row(from, static_cast<int>(list_.drop_place(static_cast<std::size_t>(from), static_cast<std::size_t>(before))));
  // The move is done: the view has nothing to remove.
  return false;
}

bool GamesTableModel::move_row(int from, int to) {
  // A move to the same row is refused here because Qt does not accept it as a move, and
  // endMoveRows must not follow a refused begin.
  if (from < 0 || to < 0 || from >= rowCount() || to >= rowCount() || from == to) return false;
  // Qt counts the place to move to before the row is taken out.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // With to as the final row, moving 2 to 5 announces place 6, and moving 5 to 2 announces 2. The
  // list may change only between the begin and end calls, so that the view's indexes follow the
  // rows.
  list_.move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
  endMoveRows();
  emit edited();
  return true;
}

GamesDialog::GamesDialog(tolvmm::GamesList list, std::uint64_t base_bytes, Desktop desktop, SaveTo save_to,
                         std::function<void(const std::string&)> saved, QWidget* parent)
    : QDialog(parent),
      list_(std::move(list)),
      base_bytes_(base_bytes),
      desktop_(std::move(desktop)),
      save_to_(std::move(save_to)),
      saved_(std::move(saved)) {
  setObjectName(QStringLiteral("games_list"));
  setWindowTitle(QString::fromUtf8(ui::kGamesCaption));
  auto* layout = new QVBoxLayout(this);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("games_filter"));
  filter_->setPlaceholderText(QString::fromUtf8(ui::kGamesFilterHint));
  filter_->setClearButtonEnabled(true);
  layout->addWidget(filter_);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("games_table"));
  // The model refers to list_, which is declared before it in the class and so is built first and
  // destroyed last.
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setDragEnabled(true);
  table_->setAcceptDrops(true);
  table_->setDropIndicatorShown(true);
  table_->setDragDropMode(QAbstractItemView::InternalMove);
  table_->setDefaultDropAction(Qt::MoveAction);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  // Fixed row heights and column widths: 4,096 rows lay out without measuring each.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Column widths and the window's size are multiples of this letter's width, so they grow with
  // the font.
  const int em = table_->fontMetrics().horizontalAdvance(QLatin1Char('M'));
  table_->setColumnWidth(GamesTableModel::In, 3 * em);
  table_->setColumnWidth(GamesTableModel::Title, 15 * em);
  table_->setColumnWidth(GamesTableModel::File, 22 * em);
  table_->setColumnWidth(GamesTableModel::Size, 6 * em);
  layout->addWidget(table_, 1);

  auto* buttons = new QHBoxLayout;
  auto* up = new QPushButton(QString::fromUtf8(ui::kGamesMoveUp), this);
  up->setObjectName(QStringLiteral("games_up"));
  auto* down = new QPushButton(QString::fromUtf8(ui::kGamesMoveDown), this);
  down->setObjectName(QStringLiteral("games_down"));
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("games_total"));
  auto* save_button = new QPushButton(QString::fromUtf8(ui::kGamesSave), this);
  save_button->setObjectName(QStringLiteral("games_save"));
  auto* forget_button = new QPushButton(QString::fromUtf8(ui::kGamesUseAll), this);
  forget_button->setObjectName(QStringLiteral("games_forget"));
  auto* close_button = new QPushButton(QString::fromUtf8(ui::kGamesClose), this);
  buttons->addWidget(up);
  buttons->addWidget(down);
  buttons->addWidget(total_, 1);
  buttons->addWidget(save_button);
  buttons->addWidget(forget_button);
  buttons->addWidget(close_button);
  layout->addLayout(buttons);

  connect(filter_, &QLineEdit::textChanged, this, [this] { apply_filter(); });
  connect(up, &QPushButton::clicked, this, [this] { move_current(-1); });
  connect(down, &QPushButton::clicked, this, [this] { move_current(1); });
  connect(save_button, &QPushButton::clicked, this, [this] { save(); });
  connect(forget_button, &QPushButton::clicked, this, [this] { forget(); });
  connect(close_button, &QPushButton::clicked, this, &QDialog::close);
  // Tied to edited rather than dataChanged, which a move does not send.
  connect(&model_, &GamesTableModel::edited, this, [this] { show_total(); });
  // No edit has happened yet, so the first total is asked for directly.
  show_total();
  resize(64 * em, 36 * em);
}

void GamesDialog::apply_filter() {
  const std::string text = path_from_qt(filter_->text());
  // Every row starts as hidden and the matches are switched on: with four rows and matches 1 and
  // 3, rows 0 and 2 are hidden. Each row is set either way, so rows hidden by an earlier filter
  // come back.
  std::vector<bool> shown(list_.size(), false);
  for (const std::size_t i : list_.matching(text)) shown[i] = true;
  for (std::size_t i = 0; i < shown.size(); ++i) table_->setRowHidden(static_cast<int>(i), !shown[i]);
}

void GamesDialog::move_current(int by) {
  const QModelIndex current = table_->currentIndex();
  if (!current.isValid()) return;
  // The destination comes from the list and the filter text rather than from row + by, since the
  // neighbouring row may be hidden. No destination means no move.
  const std::optional<std::size_t> to =
      list_.next_shown(static_cast<std::size_t>(current.row()), by, path_from_qt(filter_->text()));
  if (!to || !model_.move_row(current.row(), static_cast<int>(*to))) return;
  // Keeps the moved game current, in the same column, so that pressing the button again carries it
  // further.
  table_->setCurrentIndex(model_.index(static_cast<int>(*to), current.column()));
}

void GamesDialog::show_total() {
  total_->setText(QString::fromStdString(tolvmm::games_list_total_text(list_, base_bytes_, cartridge_bytes_)));
}

void GamesDialog::set_cartridge(std::uint64_t bytes) {
  cartridge_bytes_ = bytes;
  show_total();
}

// Returns true only once the file is written. A cancelled chooser or a failed write leaves the
// stored path as it was and does not call saved_.
bool GamesDialog::save() {
  // path goes in as the chooser's starting point and comes back as the user's choice.
  std::string path = stored_games_file();
  if (!desktop_.pick_save_file || !desktop_.pick_save_file(ui::kSaveGamesTitle, file_filter(ui::kGamesFileFilter), path))
    return false;
  std::string message;
  if (!save_to_ || save_to_(list_, path, message) != ui::GamesFileSaved::Saved) {
    // The writer fills message; an empty one means there is nothing to show, and the failure is
    // reported by the return value alone.
    if (desktop_.warning && !message.empty()) desktop_.warning(message, kErrorCaption);
    return false;
  }
  store_games_file(path);
  if (saved_) saved_(path);
  return true;
}

// An empty path stands for no games file. The list in the table keeps its edits and the window
// stays open, so it can still be saved afterwards.
void GamesDialog::forget() {
  store_games_file({});
  if (saved_) saved_({});
}

}  // namespace tolvmm
