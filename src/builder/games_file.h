// The games file: the games a run takes, in their order, with their titles, as a text a person edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvmm {

// A games file larger than this is refused before it is read whole: 4096 games of 255-byte names and long titles
// take well under 2 MiB, so only a file that is no games file gets near it.
inline constexpr std::size_t kGamesFileMax = 16u << 20;

// One line of the file: the name in the ROM folder and the title before numbering and the small mark (empty: the
// title the run gives). line is its line number, from 1.
struct ListedGame {
  std::string file;
  std::string title;
  std::size_t line = 0;
};

// Every game line of the text, in order; comments (a "#" first) and blank lines (spaces and TABs at most) left out, LF or CR LF line ends, a
// UTF-8 byte order mark at the start skipped. A line without a TAB is a file name alone. False, with reason, when the
// text holds a NUL byte (it is no text file).
bool parse_games_text(std::string_view text, std::vector<ListedGame>& games, std::string& reason);

// Reads and parses the games file at path: a regular file only (a folder, a FIFO or a device is never opened for
// reading, so never waited on), of at most kGamesFileMax bytes. False, with reason in words ("Is a directory", "not a
// regular file", "larger than 16 MiB", "not a text file: it holds a NUL byte", the system's reason), when it cannot
// be used.
bool read_games_file(const std::string& path, std::vector<ListedGame>& games, std::string& reason);

// A game as `tolvmm games` writes it: its file name and its title before numbering and the small mark.
struct GameLine {
  std::string file;
  std::string title;
};

// The text of a games file listing games in order, LF line ends, after a comment saying what the file is. A name the
// format cannot hold (a TAB, CR or LF in it, or a "#" first) is written as a comment that says so, those bytes shown as "?"; a title
// holding a CR or LF is left empty, which stands for the title the run gives.
std::string games_file_text(const std::vector<GameLine>& games);

}  // namespace tolvmm
