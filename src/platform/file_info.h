// The length of a file, taken from the opened file itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tolvmm::platform {

// Opens path for reading without ever blocking and reports its length; false when it cannot be opened or is not
// a regular file (a folder, a FIFO, a device). On false errno says why it could not be opened, and is 0 when what is
// there is not a regular file.
bool regular_file_length(const std::string& path, std::uint64_t& length);

// The length of an open stream's file when it is a regular file; false for anything else, whose length is unknown.
bool open_file_length(std::FILE* file, std::uint64_t& length);

}  // namespace tolvmm::platform
