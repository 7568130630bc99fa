// A regular file opened for positioned reads: one open that also tells its type and its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/positioned_read.h"

namespace tolvmm::platform {

struct RegularFile {
  ReadHandle handle;         // for read_at and read_once
  std::uint64_t length = 0;  // the length the system gave when it was opened
  std::FILE* stream = nullptr;  // Windows: the stream the handle belongs to, closed with it
};

enum class RegularOpen {
  Opened,
  NotRegular,  // something is there, but no regular file: a FIFO, a device, a socket or a folder (never waited on)
  Failed,      // it did not open; errno says why (read it before any other call)
};

// Opens path for binary reading only when it is a regular file (a link to one is fine), as open_regular_file does,
// and takes its length from the open file. On POSIX systems that is an open and an fstat, nothing else.
RegularOpen open_regular(const std::string& path, RegularFile& file);

// Closes what open_regular opened; safe on a file closed already or never opened.
void close_regular(RegularFile& file);

// One read of the system's from at on (repeated only when a signal broke it off): fewer than size bytes at the end of
// a regular file, or at an error, which sets failed. Where read_at would ask again after a short read, this does not.
std::size_t read_once(ReadHandle handle, void* buffer, std::size_t size, std::uint64_t at, bool& failed);

}  // namespace tolvmm::platform
