// Reading and writing the games file: FILE<TAB>TITLE a line, "#" comments.
#include "builder/games_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/error_text.h"
#include "platform/file_open.h"

namespace tolvmm {

namespace {

// Skipped at the very start of the text only; left in, it would become part of the first file
// name, or hide the "#" of a first comment line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Each line starts with "#", so parse_games_text passes over the heading when a written file is
// read back.
constexpr const char* kHeading =
    "# Tolvane Menu Maker games file: one game a line, FILE<TAB>TITLE, in menu order.\n"
    "# FILE is the name in the ROM folder; TITLE the title before numbering and the small mark\n"
    "# (empty: the title the run gives). Lines starting with # are comments.\n";

// The path's bytes are taken as UTF-8, and a failed query gives false instead of throwing.
bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::u8string(path.begin(), path.end()), ec);
}

}  // namespace

// games is emptied first, so a refused text leaves no entries from an earlier call.
bool parse_games_text(std::string_view text, std::vector<ListedGame>& games, std::string& reason) {
  games.clear();
  if (text.find('\0') != std::string_view::npos) {
    reason = "not a text file: it holds a NUL byte";
    return false;
  }
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF is still taken whole, and a final LF adds no empty line after it.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are passed over, so the number matches the one an
    // editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line of spaces and TABs only is blank: no game's name is that.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    // Only the first TAB splits: "a<TAB>b<TAB>c" gives file "a" and title "b<TAB>c".
    const std::size_t tab = line.find('\t');
    ListedGame game;
    game.file = std::string(line.substr(0, tab));
    if (tab != std::string_view::npos) game.title = std::string(line.substr(tab + 1));
    game.line = number;
    games.push_back(std::move(game));
  }
  return true;
}

bool read_games_file(const std::string& path, std::vector<ListedGame>& games, std::string& reason) {
  bool not_regular = false;
  // Cleared so that a failure that sets no errno shows as 0 and is reported as EIO, not as some
  // earlier error.
  errno = 0;
  std::FILE* f = platform::open_regular_file(path, not_regular);
  const int error = errno;
  if (f == nullptr) {
    if (not_regular) {
      reason = is_folder(path) ? platform::error_text(EISDIR) : "not a regular file";
    } else {
      reason = platform::error_text(error != 0 ? error : EIO);
    }
    return false;
  }
  // Read in pieces up to one byte past the limit: a huge file costs no more than the limit, whatever it claims.
  std::string text;
  char buffer[64 * 1024];
  bool failed = false;
  // A file of exactly kGamesFileMax bytes gets one more read, which finds the end, and is
  // accepted.
  while (text.size() <= kGamesFileMax) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
    text.append(buffer, got);
    // A short read means the end or an error; ferror tells which.
    if (got < sizeof buffer) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  // Saved before fclose, which may change errno.
  const int read_error = errno;
  std::fclose(f);
  if (failed) {
    reason = platform::error_text(read_error != 0 ? read_error : EIO);
    return false;
  }
  if (text.size() > kGamesFileMax) {
    reason = "larger than " + std::to_string(kGamesFileMax >> 20) + " MiB, the most a games file may hold";
    return false;
  }
  return parse_games_text(text, games, reason);
}

std::string games_file_text(const std::vector<GameLine>& games) {
  std::string out = kHeading;
  for (const GameLine& g : games) {
    // A "#" first would make the line a comment.
    if (g.file.find_first_of("\t\r\n") != std::string::npos || (!g.file.empty() && g.file.front() == '#')) {
      // A raw LF in the name would end the comment, and the rest would be read back as a game.
      std::string shown = g.file;
      for (char& c : shown)
        if (c == '\t' || c == '\r' || c == '\n') c = '?';
      out += "# not listed, its name holds a TAB, CR or LF or starts with #, which this file cannot hold: " + shown +
             "\n";
      continue;
    }
    out += g.file;
    out += '\t';
    // A TAB in the title may stay, since reading splits at the first one.
    if (g.title.find_first_of("\r\n") == std::string::npos) out += g.title;
    out += '\n';
  }
  return out;
}

}  // namespace tolvmm
