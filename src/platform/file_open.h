// Files by their UTF-8 names: opening, removing, replacing, and the output that replaces a file only when finished.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// std::fopen for a UTF-8 name, with fopen's modes; on Windows the name reaches the system as UTF-16, and "w" and "r"
// are text mode there (CR LF line ends).
std::FILE* open_file(const std::string& path, const char* mode);

// Opens path for binary reading only when it is a regular file (a link to one is fine), never blocking: a FIFO, a
// device, a socket or a folder gives nullptr, and so does a file that cannot be opened. not_regular tells the two
// apart: true when something is at path but it is not a regular file.
std::FILE* open_regular_file(const std::string& path, bool& not_regular);
inline std::FILE* open_regular_file(const std::string& path) {
  bool not_regular = false;
  return open_regular_file(path, not_regular);
}

// False when the file could not be removed.
bool remove_file(const std::string& path);

// Moves from over to in one step: to names either what it named before or the whole new file, never a part.
bool replace_file(const std::string& from, const std::string& to);

// Flushes the stream and has the system write the file's data to the disk.
bool sync_file(std::FILE* file);

// Opens ("wb") the file that is to replace path once it is finished: a new file of a unique name beside path, whose
// name goes to temp_path, so path keeps its old content until replace_file. When path names something that is not a
// regular file (a device such as /dev/null or NUL), that is opened itself and temp_path is left empty: it cannot be
// replaced and must not be. On POSIX systems a link at path is followed (path becomes the file it leads to), and the
// new file gets the permissions of the one it replaces. nullptr when nothing could be opened.
std::FILE* open_replacement(std::string& path, std::string& temp_path);

}  // namespace platform
