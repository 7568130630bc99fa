// The Games list window: the menu's games in a table, each in or out, retitled and reordered, saved as a games file.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/games_choice.h"
#include "ui/games_list.h"
#include "ui/window/desktop_dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tolvmm {

// The list as a table: In (a check box), Title (editable), File, Size, Database name. A row dragged onto another is
// moved there.
class GamesTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { In, Title, File, Size, DatabaseName, ColumnCount };
  explicit GamesTableModel(tolvmm::GamesList& list, QObject* parent = nullptr) : QAbstractTableModel(parent), list_(list) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // The row at from moved to to, the view told; false when either is no row.
  bool move_row(int from, int to);

 signals:
  void edited();

 private:
  tolvmm::GamesList& list_;
};

// Where the Games list's file is kept: the window's own settings file, never tolvmmw.ini.
std::string stored_games_file();
void store_games_file(const std::string& path);

// The window, given the list a run built, the bytes of the menu ROM before its games (the emulator image and the
// splash), and what writes the file chosen (ui::save_games_list over the window's settings). saved is told the file
// written.
class GamesDialog : public QDialog {
  Q_OBJECT

 public:
  using SaveTo = std::function<ui::GamesFileSaved(const tolvmm::GamesList& list, const std::string& path,
                                                  std::string& message)>;
  GamesDialog(tolvmm::GamesList list, std::uint64_t base_bytes, Desktop desktop, SaveTo save_to,
              std::function<void(const std::string& path)> saved, QWidget* parent = nullptr);

  const tolvmm::GamesList& list() const { return list_; }
  GamesTableModel& model() { return model_; }
  QTableView* table() const { return table_; }
  // Save, as its button does: the chooser (starting at the file kept), then the file written whole.
  bool save();
  // Use All Games, as its button does: no games file is kept, and the actions take the whole folder again.
  void forget();
  // The cartridge the running total is counted against: the main window's choice (32 MiB until told).
  void set_cartridge(std::uint64_t bytes);

 private:
  void apply_filter();
  void move_current(int by);
  void show_total();

  tolvmm::GamesList list_;
  GamesTableModel model_{list_};
  std::uint64_t base_bytes_;
  std::uint64_t cartridge_bytes_ = kCartridgeBytes;
  Desktop desktop_;
  SaveTo save_to_;
  std::function<void(const std::string&)> saved_;
  QLineEdit* filter_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* total_ = nullptr;
};

}  // namespace tolvmm
