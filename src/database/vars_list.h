// The variables list: the game database keyed by CRC-32, and its two lookups.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// The list opened for one run; closed at its end on every path.
struct VarsList {
  std::FILE* file = nullptr;
  int error = 0;  // after open_list failed: the errno value, or 0 when what is there is not a regular file
};

// Opens resolve_path(varsfile) in binary. When it cannot be opened: logs the message and returns false (the run then
// goes on with usevars and lookupname off).
bool open_list(const Settings& settings, VarsList& list, LogSink& log);
void close_list(VarsList& list);

// Rewinds and reads up to and including the header line; false when there is none.
bool find_entries_start(VarsList& list);

// Each call starts afresh from the top of the list.
void lookup_variables(VarsList& list, std::uint32_t crc, DatabaseEntry& entry);
void lookup_name(VarsList& list, std::uint32_t crc, DatabaseEntry& entry);

}  // namespace tolvmm
