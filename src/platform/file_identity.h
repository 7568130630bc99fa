// Whether two names lead to the same file: the one test that a link or another spelling cannot get past.
#pragma once

#include <cstdint>
#include <string>

namespace tolvmm::platform {

// What tells one file system object from every other while it exists: device and inode number on POSIX systems,
// the volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of what path leads to (a link is followed); false when nothing is there or it cannot be looked at.
// Never opens the file for reading or writing, so a FIFO or device does not block.
bool file_identity(const std::string& path, FileIdentity& identity);

// Whether a and b name the same file that does not exist yet: the same name (as the file system compares names) in
// the same folder, by the folder's identity. False when anything is at either of them, or a folder cannot be looked at.
bool same_new_file(const std::string& a, const std::string& b);

}  // namespace tolvmm::platform
