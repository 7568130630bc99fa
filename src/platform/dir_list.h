// Listing the entries of a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tolvmm::platform {

enum class EntryKind {
  File,       // a regular file, a link to one, or a link that leads nowhere (opening it reports the fault)
  Directory,  // a folder, or a link to one
  Other,      // a FIFO, socket or device: opening one could block, so callers pass it over
};

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::File;
  // The length the listing reports, for files: on Windows, whose listings hold it; 0 on POSIX systems, whose listings
  // tell it only at the cost of a stat per entry.
  std::uint64_t size = 0;
  // The file's inode number as the listing gives it, where the folder itself told a regular file (POSIX d_ino); 0
  // for a link, an entry of no kind and on Windows. With the folder's device it is the file's identity, unless a file
  // system is mounted on the entry itself.
  std::uint64_t inode = 0;
};

// Calls visit for each entry of the folder (not "." and ".."), in the system's order, until visit returns false.
// False, with errno saying why, when the listing cannot be started (no such folder, not a folder, not readable).
bool list_dir(const std::string& folder, const std::function<bool(const DirEntry&)>& visit);

}  // namespace tolvmm::platform
