// Inputs of the micro-benchmarks: deterministic image bytes, a 3,000-entry variables list, a scratch folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// size bytes that look like a game image: mostly a few values, not a constant run (xorshift shaped).
std::vector<unsigned char> image_bytes(std::size_t size, std::uint32_t seed);

// A scratch folder under the system's temporary folder, removed with its files at exit.
const std::string& scratch_dir();

// The variables list of the corpus's shape: a few lines of preamble, the header line, then entries lines of
// "crc|name|var1|var2" with CR LF. The CRC of entry i is entry_crc(i); the file is written once per process.
inline constexpr int kListEntries = 3000;
inline constexpr int kPreambleLines = 4;  // the header line included
std::uint32_t entry_crc(int i);
const std::string& vars_list_path();

}  // namespace bench
