// The CRC-32 and the raw inflate that games are read with, from whichever library does them best on this system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvmm::platform {

// CRC-32 (the zip and iNES database checksum) of data, continuing from crc; start from 0.
std::uint32_t crc32_update(std::uint32_t crc, const unsigned char* data, std::size_t size);

enum class InflateResult {
  Complete,    // the stream ended within out
  OutputFull,  // out was filled before the stream ended
  Bad,         // the stream is damaged, or its data ran out first
};

// Inflates a raw deflate stream (no zlib or gzip wrapper) into out; produced receives the bytes written. Bytes after
// the end of the stream are left alone. Whichever library does it, the bytes are the same.
InflateResult inflate_raw(const unsigned char* in, std::size_t in_size, unsigned char* out, std::size_t out_size,
                          std::size_t& produced);

}  // namespace tolvmm::platform
