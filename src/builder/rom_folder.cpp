// Normalising the ROM folder, collecting its game names and sorting them.
#include "builder/rom_folder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <numeric>

#include "platform/dir_list.h"
#include "platform/path_rules.h"

namespace tolvmm {

namespace {

constexpr const char* kLeftOut = "%" PRIu64 " roms left out, a menu holds at most %" PRIu64 "\r\n";

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

// Keeps the first count names by compare_names, in the order they were listed, so that sort_names then puts names that
// compare equal where it would have put them.
void keep_first_by_name(std::vector<std::string>& names, std::size_t count) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return compare_names(names[a], names[b]) < 0; });
  order.resize(count);
  std::sort(order.begin(), order.end());
  std::vector<std::string> kept;
  kept.reserve(count);
  for (const std::size_t i : order) kept.push_back(std::move(names[i]));
  names.swap(kept);
}

}  // namespace

bool add_final_separator(std::string& folder) {
  if (!folder.empty() && folder.back() == platform::kPathSeparator) return false;
  folder += platform::kPathSeparator;
  return true;
}

void normalise_rompath(Settings& settings, Reporter& reporter) {
  if (add_final_separator(settings.rompath)) {
    SettingChange change;
    change.path_field = &Settings::rompath;
    change.value = settings.rompath;
    reporter.report(SettingChanged{change});
  }
}

bool has_extension(std::string_view name, std::string_view ext) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return compare_names(name.substr(dot), ext) == 0;
}

int compare_names(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void sort_names(std::vector<std::string>& names) {
  // When no two names compare equal there is only one ascending order, and any sort finds it; the exchange sort,
  // quadratic in the number of names, is needed only to place names that compare equal where it puts them.
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return compare_names(a, b) < 0; });
  const auto equal = [](const std::string& a, const std::string& b) { return compare_names(a, b) == 0; };
  if (std::adjacent_find(sorted.begin(), sorted.end(), equal) == sorted.end()) {
    names.swap(sorted);
    return;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      if (compare_names(names[i], names[j]) > 0) names[i].swap(names[j]);
    }
  }
}

bool list_folder(const std::string& rompath, FolderListing& listing) {
  listing = FolderListing{};
  listing.folder = rompath;
  add_final_separator(listing.folder);
  listing.listed = platform::list_dir(rompath, [&](const platform::DirEntry& e) {
    // Folders are skipped, and so are FIFOs, sockets and devices, whose opening could block the run.
    if (e.kind != platform::EntryKind::File) return true;
    if (has_extension(e.name, ".NES") || has_extension(e.name, ".ZIP")) listing.games.push_back({e.name, e.inode});
    return true;
  });
  if (!listing.listed) return false;
  listing.folder_known = platform::file_identity(listing.folder, listing.identity);
  return true;
}

void game_names(const FolderListing& listing, std::vector<std::string>& names) {
  names.clear();
  names.reserve(listing.games.size());
  for (const FolderGame& game : listing.games) names.push_back(game.name);
}

bool list_game_names(const std::string& rompath, std::vector<std::string>& names) {
  FolderListing listing;
  names.clear();
  if (!list_folder(rompath, listing)) return false;
  game_names(listing, names);
  return true;
}

void keep_menu_names(std::vector<std::string>& names, std::size_t& left_out) {
  left_out = 0;
  // Which games a full menu leaves out is decided by name, never by the order the system happens to list them in.
  if (names.size() > kMaxNames) {
    left_out = names.size() - kMaxNames;
    keep_first_by_name(names, kMaxNames);
  }
  sort_names(names);
}

bool collect_names(const std::string& rompath, std::vector<std::string>& names, std::size_t& left_out) {
  left_out = 0;
  if (!list_game_names(rompath, names)) return false;
  keep_menu_names(names, left_out);
  return true;
}

void report_left_out(std::size_t left_out, LogSink& log) {
  if (left_out == 0) return;
  log_message(log, kLeftOut, static_cast<std::uint64_t>(left_out), static_cast<std::uint64_t>(kMaxNames));
}

}  // namespace tolvmm
