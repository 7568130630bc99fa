// The ROM source reader: one game, loose or the first member of a ZIP archive, ready for the passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr std::size_t kHeaderWindowSize = 16384;
inline constexpr std::size_t kChunkSize = 4096;

struct RomSource {
  std::uint32_t crc = 0;   // CRC-32 of the image after its 16-byte iNES header
  std::uint32_t size = 0;  // image length rounded up to a multiple of four
  std::vector<unsigned char> header;       // the first (up to) 16384 bytes
  std::vector<unsigned char> first_chunk;  // the first read of (up to) 4096 bytes
  // Where the rest of the image comes from: the loose file, or the archive member held in memory.
  std::FILE* file = nullptr;
  std::vector<unsigned char> member;
  std::size_t member_pos = 0;
  bool is_archive = false;
};

enum class SourceResult { Opened, Skipped, Fatal };

// Fatal failures have logged their message; a skipped archive has closed all it opened.
SourceResult open_source(const std::string& rompath, const std::string& name, RomSource& source);
void close_source(RomSource& source);

// The next bytes of the image after those already handed out (the first chunk first); 0 at the end.
std::size_t read_source(RomSource& source, unsigned char* buffer, std::size_t size);

// The checksum that keys the database: CRC-32 over everything after the first 16 bytes.
std::uint32_t crc32_after_header(const unsigned char* data, std::size_t size);
