// A file's last bytes, read at once, and the 64-bit positions that reaching them takes on every system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/regular_file.h"

namespace tolvmm::platform {

// Opens path for binary reading when it is a regular file, as open_regular_file does. open_error receives 0 when it
// opens, else the system's error number (EIO where the system gave none, as for a FIFO or a folder).
std::FILE* open_for_reading(const std::string& path, int& open_error);

// fseek and ftell with 64-bit positions (C streams reach them under a different name on each system). seek_file
// takes fseek's origins and gives 0 on success; file_position gives UINT64_MAX on failure.
int seek_file(std::FILE* file, std::uint64_t offset, int origin);
std::uint64_t file_position(std::FILE* file);

struct FileTail {
  std::uint64_t size = 0;   // the file's length, taken by seeking to its end
  std::uint64_t start = 0;  // the offset of bytes[0]
  std::size_t length = 0;   // the bytes that arrived: size - start, unless the read came up short
  std::size_t capacity = 0;
  std::unique_ptr<unsigned char[]> bytes;  // not cleared before the read: only bytes[0, length) hold anything
};

// Reads the last min(want, length) bytes of the file into tail (its buffer is kept for the next call when it is large
// enough), and leaves the stream after them. False when the file's length cannot be taken (a pipe, say), a seek
// fails or there is no memory for the buffer; a read that comes up short is no failure, length says what arrived.
bool read_file_tail(std::FILE* file, std::uint64_t want, FileTail& tail);

enum class TailRead { Read, NotOpened, NoLength };

// Opens path as open_for_reading does, reads its last min(want, length) bytes into tail as read_file_tail does, and
// closes it again. NotOpened: open_error says why, as open_for_reading gives it; NoLength: it opened, but
// read_file_tail would fail on it.
TailRead read_regular_file_tail(const std::string& path, std::uint64_t want, FileTail& tail, int& open_error);

// Reads the last min(want, length) bytes of a file opened with open_regular into tail, by the length it was opened
// with, in one positioned read. False when there is no memory for the buffer.
bool read_open_file_tail(const RegularFile& file, std::uint64_t want, FileTail& tail);

}  // namespace tolvmm::platform
