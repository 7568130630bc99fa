// minizip's file access through our own file opening, so an archive opens by its UTF-8 name on every system.
#pragma once

#include <ioapi.h>

namespace tolvmm::platform {

// For unzOpen2_64, which is then given the archive's UTF-8 name as its const char* path. When open_error is given, it
// receives the system's error number (errno) when the archive's file cannot be opened, and 0 when it opens, so that a
// file the system refuses can be told from one that opens but is no archive.
zlib_filefunc64_def zip_io(int* open_error = nullptr);

// The same, for reading an archive's directory: the archive's tail (its last 72 KiB, or the whole file when smaller),
// where the directory's end record and, mostly, the directory itself are, is read once when it is opened, and the
// callbacks serve minizip's many small reads and seeks from it. What lies before the tail is read from the file.
// Read-only: an archive opened for writing is refused.
zlib_filefunc64_def zip_tail_io(int* open_error = nullptr);

}  // namespace tolvmm::platform
