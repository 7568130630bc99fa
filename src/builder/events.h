// The events of a run: everything a run tells the front end that started it, each one a value, in one variant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "settings/settings.h"

namespace tolvmm {

// Why a game found in the ROM folder got no entry.
enum class SkipReason {
  Unreadable,       // "Unable to read ..., skipping"
  TooLarge,         // "... is too large for a menu ROM, skipping"
  OutOfMemory,      // "NOT ENOUGH MEMORY TO DECOMPRESS ROM"
  ArchiveUnlisted,  // an archive that cannot be opened or listed (no message)
  NotInes,          // no iNES signature (no message; List Menu and Make Rom only)
};

// The four alerts of Check Bad.
enum class AlertKind { UnknownRom, BadDump, OverDump, UnsupportedMapper };

// The names the JSON document and the tests give them: "too_large", "bad_dump", ...
const char* skip_reason_name(SkipReason why);
const char* alert_kind_name(AlertKind kind);

// Where a game's title comes from: its file name, the variables list's name for it, or a games file.
enum class TitleSource { FileName, Database, GamesFile };
// "file_name", "database", "games_file".
const char* title_source_name(TitleSource source);

// One game opened and looked up, as the passes use it.
struct GameFacts {
  std::string file;          // the name in the ROM folder
  std::string display_name;  // the file name, or the database name when lookupname found one
  std::string title;         // the menu title (List Menu and Make Rom; empty in Check Bad)
  std::uint32_t size = 0;    // the image's length rounded up to a multiple of four
  std::uint32_t crc = 0;     // CRC-32 after the iNES header
  bool in_database = false;  // a line with the CRC was found (looked up when usevars is on, in a menu pass)
  bool has_vars = false;
  std::int32_t var1 = 0;
  std::int32_t var2 = 0;
  bool name_found = false;  // looked up when lookupname is on
  std::string database_name;
  int mapper = 0;
  std::string base_title;  // the title before numbering and the small mark
  TitleSource title_source = TitleSource::FileName;
};

// Whether a problem stopped the run, or the run went on without what it names.
enum class ProblemKind { Failure, Warning };

// The reason in the system's words behind a failure or a warning the log tells of in the design's words (which name
// no reason): what was being done, the file or folder it was done to, and why that did not work.
struct Problem {
  ProblemKind kind = ProblemKind::Failure;
  std::string what;    // "cannot read folder", "cannot create", "cannot open emulator image", ...
  std::string path;    // absolute
  std::string reason;  // the system's text for errno, or "not a regular file"
  // As standard error tells it, after "tolvmm: " (and "warning: "): "what path: reason", or for a refusal that is no
  // system error a sentence of the run's own ("not writing PATH, it is the emulator image").
  std::string line;
};

// What Check Size found.
struct SizeReport {
  std::size_t games = 0;
  std::uint64_t total = 0;   // bytes of the menu ROM without padding
  bool padded = false;       // padsize was on: padded_total holds the padded size
  std::uint64_t padded_total = 0;
  bool too_big = false;      // total is above the cartridge's size (a full 256 Mbit one unless told another)
};

// One menu ROM of a set split to fit the cartridge (Make Rom: in place; Check Size: as it would be written).
struct PartReport {
  std::size_t index = 0;  // from 1
  std::size_t count = 0;  // the parts of the set
  std::string path;       // absolute
  std::size_t games = 0;
  std::uint64_t bytes = 0;  // padding included
};

// A piece of the log, the exact text (CR LF line ends).
struct LogMessage {
  std::string text;
};
// The folder was scanned: this many games will be walked (or counted), and this many more were left out because a
// menu holds no more.
struct RunStarted {
  std::size_t games = 0;
  std::size_t left_out = 0;
};
// The next name of the folder that the run takes up, in order; every action but List Roms then reports it as prepared
// or skipped (Check Size: skipped, or counted).
struct GameFound {
  std::string file;
};
struct GamePrepared {
  GameFacts game;
};
struct GameSkipped {
  std::string file;
  SkipReason why = SkipReason::Unreadable;
};
struct AlertRaised {
  std::string file;
  AlertKind kind = AlertKind::UnknownRom;
};
// After each game of the walk: done of total games, and the bytes of the menu ROM written so far (Make Rom).
struct Progress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::uint64_t bytes_written = 0;
};
// The run changed a value for itself; the front end applies it to its own record (apply_change).
struct SettingChanged {
  SettingChange change;
};
struct SizeReported {
  SizeReport size;
};
// Make Rom's menu ROM is in place and ready to flash: the file written (where a link at romfile led) and its length,
// padding included.
struct RomWritten {
  std::string path;
  std::uint64_t length = 0;
};
// A set split into parts: each part, in order, once every part is in place (Make Rom) or planned (Check Size).
struct PartWritten {
  PartReport part;
};
// A temporary file of the run could not be removed and stays at path (the log says "Unable to remove ...").
struct FileLeftBehind {
  std::string path;
};
// Next to the log line of each failure, and of each warning of a run that goes on (no splash, no list).
struct ProblemMet {
  Problem problem;
};
// The run stopped on the request of its front end, right after its "Cancelled" log line.
struct RunCancelled {};
// Always the last event: true when the run reached its end, false when it stopped on a failure it logged or was
// cancelled.
struct RunEnded {
  bool succeeded = false;
};

// A new kind of event is one more alternative here: every visitor of events (visit_event) then fails to compile
// until it handles it.
using Event = std::variant<LogMessage, RunStarted, GameFound, GamePrepared, GameSkipped, AlertRaised, Progress,
                           SettingChanged, SizeReported, RomWritten, PartWritten, FileLeftBehind, ProblemMet,
                           RunCancelled, RunEnded>;

template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Calls the one handler that takes the event's kind. Each handler names its kind; a generic one (auto) would be a
// catch-all that hides a kind nobody handles, and is not used.
template <typename... Handlers>
decltype(auto) visit_event(const Event& event, Handlers&&... handlers) {
  return std::visit(Overloaded{std::forward<Handlers>(handlers)...}, event);
}

}  // namespace tolvmm
