// Test fixtures: iNES images, deterministic bytes and the menu ROM as tests expect it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

// Little-endian numbers appended to b, as archives hold them.
void put16(Bytes& b, unsigned v);
void put32(Bytes& b, std::uint32_t v);
void put64(Bytes& b, std::uint64_t v);

// An iNES image: the 16-byte header (signature, PRG and CHR bank counts, mapper bits in bytes 6 and 7) and
// prg_banks * 16 KiB + chr_banks * 8 KiB of deterministic bytes drawn from seed. extra bytes are appended.
Bytes make_ines(int mapper, int prg_banks, int chr_banks, std::uint32_t seed, std::size_t extra = 0);
// Deterministic bytes of any length.
Bytes make_bytes(std::size_t size, std::uint32_t seed);

// The menu ROM as tests expect it, put together by hand and never by the writer:
// data followed by zero bytes up to a multiple of four;
void append_aligned(Bytes& out, const Bytes& data);
// a 48-byte entry header (title of at most 29 characters, size, var1, var2, a zero word), little-endian;
void append_entry_header(Bytes& out, const std::string& title, std::uint32_t size, std::int32_t var1,
                         std::int32_t var2);
// an entry header for the image, then the image aligned.
void append_entry(Bytes& rom, const std::string& title, const Bytes& image, std::int32_t var1 = 0,
                  std::int32_t var2 = 0);

// zlib's CRC-32 over everything after the first 16 bytes, as "%08x".
std::string crc_hex_after_header(const Bytes& image);

}  // namespace fixtures
