// The length of a file, taken from the opened file itself.
#pragma once

#include <cstdint>
#include <string>

namespace tolvmm::platform {

// Opens path for reading without ever blocking and reports its length; false when it cannot be opened or is not
// a regular file (a folder, a FIFO, a device).
bool regular_file_length(const std::string& path, std::uint64_t& length);

}  // namespace tolvmm::platform
