// The variables list: the game database keyed by CRC-32, and its two lookups.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/crc_index.h"
#include "database/crc_set.h"
#include "database/list_reads.h"
#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm {

// The results of the two lookups for one game.
struct DatabaseEntry {
  bool in_database = false;  // variables pass: a line with the CRC was found
  bool has_vars = false;     // variables pass: its first variable field is not empty
  std::int32_t var1 = 0;
  std::int32_t var2 = 0;
  bool name_found = false;  // name pass
  std::string name;         // at most 190 characters
};

// The index of a list being built on a thread of its own (start_index); dropping it asks the build to stop and waits.
struct IndexBuild {
  std::thread thread;
  std::atomic<bool> stop{false};
  IndexBuild() = default;
  IndexBuild(const IndexBuild&) = delete;
  IndexBuild& operator=(const IndexBuild&) = delete;
  ~IndexBuild();
};

// The pages an index takes at once, reserved from the list's size; given back when dropped.
struct IndexRoom {
  void* at = nullptr;
  std::size_t size = 0;
  IndexRoom() = default;
  IndexRoom(const IndexRoom&) = delete;
  IndexRoom& operator=(const IndexRoom&) = delete;
  ~IndexRoom();
};

// The list opened for one run; closed at its end on every path. It is read once into an index of its entry lines:
// from start_index on, beside the rest of the run, or else at the first question asked of it. A list whose index is
// being built is not moved, and is asked its questions from one thread.
struct VarsList {
  std::FILE* file = nullptr;
  int error = 0;  // after open_list failed: the errno value, or 0 when what is there is not a regular file
  std::size_t block_size = kListBlockSize;  // the bytes read at once while the index is built
  // The index is built on up to this many threads, each over a slice of the list; 1 reads it in one pass on the
  // caller's thread, and so does any list smaller than a few MiB. The index is the same whatever the number.
  unsigned threads = 1;
  std::uint64_t slice_size = 0;  // the bytes of a slice; 0: the list shared out among the threads
  ListSource source;             // where the slices are read from; left empty, the list's file
  bool indexed = false;
  bool has_header = false;
  // The room of the index's buckets (those that outgrow it take more from the heap); declared before them, so that
  // they go first.
  std::unique_ptr<IndexRoom> room;
  CrcIndex entries;  // each CRC to where the first line after the header that starts with it starts, as read
  std::uint64_t entries_from = 0;  // the lines noted in entries before this position (the header's) do not count
  std::vector<CrcIndex> more_entries;  // the slices after that of entries, in the order of the list
  // A list too large for the index is still answered exactly: what the index lacks is looked for by a scan.
  bool index_full = false;
  // An index of the lines of these CRCs alone (index_for): a question about another CRC is answered by a scan.
  bool only_these = false;
  CrcSet only;
  std::string line;  // the line the last lookup found, read again from where the index says or by a scan
  bool line_held = false;      // line is the entry line of line_crc
  std::uint32_t line_crc = 0;
  std::unique_ptr<IndexBuild> building;  // from start_index until the first question (or close_list)
};

// Opens the list at path (absolute) in binary. When it cannot be opened: logs the message and returns false (the run
// then goes on with usevars and lookupname off). threads is the most threads its index is built on.
bool open_list_at(const std::string& path, VarsList& list, LogSink& log, unsigned threads = 1);
// open_list_at without the message, which log_list_not_found logs where the run tells of the list.
bool open_list_quietly(const std::string& path, VarsList& list, unsigned threads = 1);
void log_list_not_found(LogSink& log);
// Starts building the index of an open list on a thread of its own (and its slices' threads), so that it is ready, or
// nearly, by the first question, which waits for it; the answers are those of an index built at that question. A
// list already indexed, or a thread that cannot be started, leaves the index to the first question.
void start_index(VarsList& list);
// Whether a list is large enough (several MiB, indexed on several threads) that a run which can know every CRC it
// will ask about before its first question does better to index those alone (index_for) than the whole list.
bool worth_indexing_for(const VarsList& list);
// Builds the index now, on the list's threads, of the lines of these CRCs alone: the list is read once, as for the
// whole index, but only the lines of the CRCs are noted. Every question is still answered as a scan of the list from
// its top answers it (another CRC by such a scan). A list already indexed, or being indexed, is left as it is.
void index_for(VarsList& list, std::vector<std::uint32_t> crcs);
// The same for resolve_path(varsfile).
bool open_list(const Settings& settings, VarsList& list, LogSink& log, unsigned threads = 1);
void close_list(VarsList& list);

// False when the list has no header line (so that no entry can be found).
bool find_entries_start(VarsList& list);

// Each lookup gives what reading the list from its top to the first line with the CRC gives.
void lookup_variables(VarsList& list, std::uint32_t crc, DatabaseEntry& entry);
void lookup_name(VarsList& list, std::uint32_t crc, DatabaseEntry& entry);

// The entry line of the CRC as the lookups see it: the first line after the header that starts with the CRC written
// "%08x", up to its first zero byte. find_entry_line asks the index; scan_for_entry_line reads the stream from its
// top, as every lookup once did, and is kept as the yardstick the index is tested against.
bool find_entry_line(VarsList& list, std::uint32_t crc, std::string& line);
bool scan_for_entry_line(std::FILE* file, std::uint32_t crc, std::string& line);

}  // namespace tolvmm
