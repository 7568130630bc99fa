// The reporter: what a run tells the front end that started it, as log messages and as typed events, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/log_sink.h"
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
};

// What Check Size found.
struct SizeReport {
  std::size_t games = 0;
  std::uint64_t total = 0;   // bytes of the menu ROM without padding
  bool padded = false;       // padsize was on: padded_total holds the padded size
  std::uint64_t padded_total = 0;
  bool too_big = false;      // total is above a full 256 Mbit cartridge
};

// One menu ROM of a set split to fit the cartridge (Make Rom: in place; Check Size: as it would be).
struct PartReport {
  std::size_t index = 0;  // from 1
  std::size_t count = 0;  // the parts of the set
  std::string path;       // absolute
  std::size_t games = 0;
  std::uint64_t bytes = 0;  // padding included
};

// A run calls these on the reporter its caller hands it, on the caller's thread, in the order things happen; message
// (from LogSink) receives the exact log text. Every event but message has a default that ignores it. A game opened ahead
// reports into a DeferredReport (deferred_report.h), which holds every event: one added here is added there too.
class Reporter : public LogSink {
 public:
  // The folder was scanned: this many games will be walked (or counted), and this many more were left out because a
  // menu holds no more.
  virtual void run_started(std::size_t /*games*/, std::size_t /*left_out*/) {}
  // The next name of the folder that the run takes up, in order; every action but List Roms then reports it as
  // prepared or skipped (Check Size: skipped, or counted).
  virtual void game_found(const std::string& /*file*/) {}
  virtual void game_prepared(const GameFacts& /*game*/) {}
  virtual void game_skipped(const std::string& /*file*/, SkipReason /*why*/) {}
  virtual void alert(const std::string& /*file*/, AlertKind /*kind*/) {}
  // After each game of the walk: done of total games, and the bytes of the menu ROM written so far (Make Rom).
  virtual void progress(std::size_t /*done*/, std::size_t /*total*/, std::uint64_t /*bytes_written*/) {}
  // The run changed a value for itself; the front end applies it to its own record (apply_change).
  virtual void setting_changed(const SettingChange& /*change*/) {}
  virtual void size_reported(const SizeReport& /*size*/) {}
  // A temporary file of the run could not be removed and stays at path (the log says "Unable to remove ...").
  virtual void file_left_behind(const std::string& /*path*/) {}
  // Next to the log line of each failure, and of each warning of a run that goes on (no splash, no list).
  virtual void problem(const Problem& /*problem*/) {}
  // Make Rom's menu ROM is in place and ready to flash: the file written (where a link at romfile led) and its length,
  // padding included.
  virtual void rom_written(const std::string& /*path*/, std::uint64_t /*length*/) {}
  // A set split into parts: each part, in order, once every part is in place (Make Rom) or planned (Check Size).
  virtual void part_written(const PartReport& /*part*/) {}
  // Always the last event: true when the run reached its end, false when it stopped on a failure it logged or was
  // cancelled.
  virtual void run_ended(bool /*succeeded*/) {}
  // Asked between two games and between the chunks of a game being copied (from the run's thread, so an
  // implementation answers from an atomic flag): true stops the run there, as a failure would, with "Cancelled" as its
  // last log line; Make Rom then removes its temporary file and leaves an earlier ROM as it was.
  virtual bool cancelled() { return false; }
};

// The reason for a problem that is not a system error: something is at the path, but it is no regular file.
inline constexpr const char* kNotRegular = "not a regular file";

// Reports a problem with path made absolute (without a final separator) and error (an errno value; 0 when what is at
// path is not a regular file) in the system's words.
void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path, int error);
// The same with a reason of the run's own, for a fault that is no system error.
void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path,
                    const std::string& reason);

// The run's own copy of a switch set to on, and the change reported; nothing when it was so already.
void change_switch(Settings& run_settings, bool Settings::*field, bool on, Reporter& reporter);

}  // namespace tolvmm
