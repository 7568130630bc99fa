// The window's Games list without a toolkit: the menu's games, each in or out, retitled, reordered, and its games file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/cartridge.h"
#include "builder/events.h"
#include "builder/games_file.h"

namespace tolvmm {

// One row of the list: one game of the menu.
struct GamesListRow {
  bool included = true;
  std::string file;           // the name in the ROM folder
  std::string title;          // the title before numbering and the small mark, as the user edits it
  std::string database_name;  // the variables list's name for it, when that differs from the file name; else empty
  std::uint32_t size = 0;     // the image's length, rounded up as in the ROM
};

// The rows in menu order. Filled from the games a List Menu run prepares (gathered by PreparedGames on the run's
// thread, then handed over whole), and edited on the window's: each change one call, so that both windows share every
// rule.
class GamesList {
 public:
  GamesList() = default;
  explicit GamesList(const std::vector<GameFacts>& games) {
    for (const GameFacts& g : games) add(g);
  }
  // The game as the run prepared it, as the next row.
  void add(const GameFacts& game);
  // A games file over the rows: the games it lists first, in its order, with its titles (an empty one keeps the
  // row's), in; every other row after them, in its order, out. Names it lists that no row has are passed over.
  void apply(const std::vector<ListedGame>& listed);
  std::size_t size() const { return rows_.size(); }
  const GamesListRow& row(std::size_t i) const { return rows_[i]; }

  void set_included(std::size_t i, bool included) { rows_[i].included = included; }
  // A title holding a CR or LF, which the games file cannot keep, loses them.
  void set_title(std::size_t i, std::string_view title);
  // The row at from taken out and put in at to (each below size()); false, nothing moved, when either is not.
  bool move(std::size_t from, std::size_t to);
  // Where move() puts the row at from when it is dropped before the row at before (size() or more: at the end).
  std::size_t drop_place(std::size_t from, std::size_t before) const;
  // The place Move Up (by -1) or Move Down (by 1) takes the row at from to: that of the next row that way that the
  // filter shows, so that the rows it hides stay where they are; none at either end.
  std::optional<std::size_t> next_shown(std::size_t from, int by, std::string_view filter) const;

  // The rows whose title, file name or database name holds filter (A to Z without regard to case); all for an empty
  // filter.
  std::vector<std::size_t> matching(std::string_view filter) const;
  bool shows(std::size_t i, std::string_view filter) const;
  // Whether the row's title starts with typed (A to Z without regard to case): typing in the list goes there.
  bool title_starts_with(std::size_t i, std::string_view typed) const;

  // The menu ROM's size with the rows that are in: base (the emulator image and the splash) and each game behind its
  // entry header.
  std::uint64_t total_bytes(std::uint64_t base) const;
  std::size_t included_count() const;

  // The games file of the rows that are in, in their order, with their titles.
  std::vector<GameLine> games_file() const;

 private:
  std::vector<GamesListRow> rows_;
};

// The text the list shows under its rows: "12 of 4096 games, 3.52 MiB of 32 MiB" and ", too large" above cartridge.
std::string games_list_total_text(const GamesList& list, std::uint64_t base, std::uint64_t cartridge = kCartridgeBytes);

}  // namespace tolvmm
