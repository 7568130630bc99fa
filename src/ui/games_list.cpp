// The window's Games list: rows from a run's prepared games, the user's edits, the total and the games file.
#include "ui/games_list.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "builder/menu_writer.h"

namespace tolvmm {

namespace {

// Keeps the menu's games as a vector of rows in menu order and answers both windows' questions
// about it. Rows come from a run through add, apply then lays a saved games file over them, and
// the edits change them in place. Rows are addressed by index, so an index held from before a move
// or an apply may name another game afterwards. The filter only decides which rows are shown; the
// totals and the saved file go by the included flag alone.
char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool holds(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char a, char b) { return folded(a) == folded(b); }) != text.end();
}

}  // namespace

void GamesList::add(const GameFacts& game) {
  GamesListRow row;
  row.file = game.file;
  row.title = game.base_title;
  if (game.name_found && game.database_name != game.file) row.database_name = game.database_name;
  row.size = game.size;
  rows_.push_back(std::move(row));
}

void GamesList::apply(const std::vector<ListedGame>& listed) {
  std::unordered_map<std::string, std::size_t> at;
  // emplace keeps the first index for a name, so of two rows with the same file name only the
  // first can be matched.
  for (std::size_t i = 0; i < rows_.size(); ++i) at.emplace(rows_[i].file, i);
  std::vector<bool> taken(rows_.size(), false);
  std::vector<GamesListRow> rows;
  for (const ListedGame& g : listed) {
    const auto found = at.find(g.file);
    // A name the file lists twice counts once, at its first place. With rows A, B, C and a file
    // listing C, X, A, C, the result is C and A in, then B out.
    if (found == at.end() || taken[found->second]) continue;
    taken[found->second] = true;
    GamesListRow row = rows_[found->second];
    row.included = true;
    if (!g.title.empty()) row.title = g.title;
    rows.push_back(std::move(row));
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (taken[i]) continue;
    rows.push_back(std::move(rows_[i]));
    rows.back().included = false;
  }
  rows_.swap(rows);
}

void GamesList::set_title(std::size_t i, std::string_view title) {
  std::string kept;
  for (const char c : title)
    if (c != '\r' && c != '\n') kept += c;
  rows_[i].title = std::move(kept);
}

bool GamesList::move(std::size_t from, std::size_t to) {
  // Both places are checked against the full size, and to counts places after the row has been
  // taken out: in A, B, C, D, move(0, 2) gives B, C, A, D. The last index is then the end of the
  // shortened vector, where insert is still valid.
  if (from >= rows_.size() || to >= rows_.size()) return false;
  GamesListRow row = std::move(rows_[from]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(to), std::move(row));
  return true;
}

std::size_t GamesList::drop_place(std::size_t from, std::size_t before) const {
  std::size_t to = std::min(before, rows_.size());
  // Taken out first, the row leaves a gap above the place when it came from above it.
  if (to > from) --to;
  // The empty case is split off because size() - 1 would wrap around.
  return rows_.empty() ? 0 : std::min(to, rows_.size() - 1);
}

std::optional<std::size_t> GamesList::next_shown(std::size_t from, int by, std::string_view filter) const {
  // Only the sign of by counts. Zero has to stop here, since the loop would step it downwards
  // without its end check.
  if (from >= rows_.size() || by == 0) return std::nullopt;
  std::size_t to = from;
  do {
    // Tested before each step, so the index can neither wrap below 0 nor pass the last row.
    if ((by < 0 && to == 0) || (by > 0 && to + 1 >= rows_.size())) return std::nullopt;
    to = by < 0 ? to - 1 : to + 1;
  } while (!shows(to, filter));
  return to;
}

bool GamesList::shows(std::size_t i, std::string_view filter) const {
  const GamesListRow& r = rows_[i];
  // The empty filter is settled first: a row with all three texts empty would otherwise not match
  // it, as a search in an empty text ends where it starts.
  return filter.empty() || holds(r.title, filter) || holds(r.file, filter) || holds(r.database_name, filter);
}

bool GamesList::title_starts_with(std::size_t i, std::string_view typed) const {
  const std::string& title = rows_[i].title;
  // The length test must come first, because this form of std::equal would read past the end of a
  // shorter title.
  return title.size() >= typed.size() && std::equal(typed.begin(), typed.end(), title.begin(),
                                                    [](char a, char b) { return folded(a) == folded(b); });
}

std::vector<std::size_t> GamesList::matching(std::string_view filter) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (shows(i, filter)) out.push_back(i);
  return out;
}

std::uint64_t GamesList::total_bytes(std::uint64_t base) const {
  std::uint64_t total = base;
  for (const GamesListRow& r : rows_)
    if (r.included) total += kMenuEntryHeaderSize + r.size;
  return total;
}

std::size_t GamesList::included_count() const {
  return static_cast<std::size_t>(std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.included; }));
}

std::vector<GameLine> GamesList::games_file() const {
  std::vector<GameLine> lines;
  for (const GamesListRow& r : rows_)
    if (r.included) lines.push_back(GameLine{r.file, r.title});
  return lines;
}

std::string games_list_total_text(const GamesList& list, std::uint64_t base, std::uint64_t cartridge) {
  const std::uint64_t total = list.total_bytes(base);
  char text[128];
  // The verdict compares bytes, not the rounded figures: one byte above 32 MiB prints "32.00 MiB
  // of 32 MiB, too large", and an exact fit is accepted.
  std::snprintf(text, sizeof text, "%zu of %zu games, %.2f MiB of %.0f MiB%s", list.included_count(), list.size(),
                static_cast<double>(total) / (1024.0 * 1024.0), static_cast<double>(cartridge) / (1024.0 * 1024.0),
                total > cartridge ? ", too large" : "");
  return text;
}

}  // namespace tolvmm
