// The menu ROM writer: the output file of a Make Rom run and its format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "builder/rom_source.h"
#include "settings/settings.h"

inline constexpr std::size_t kMenuEntryHeaderSize = 48;

struct MenuEntryHeader {
  std::array<char, 32> title{};  // offset 0: at most 29 characters, then zero bytes
  std::uint32_t size = 0;        // offset 32: byte length of the image that follows, a multiple of four
  std::int32_t var1 = 0;         // offset 36
  std::int32_t var2 = 0;         // offset 40
  std::uint32_t reserved = 0;    // offset 44: always 0
};

// The 48 bytes as they stand in the file, little-endian.
std::array<unsigned char, kMenuEntryHeaderSize> encode_header(const MenuEntryHeader& header);

// The output of one run: written to a temporary file beside romfile and moved over it only when finished.
struct MenuWriter {
  std::FILE* out = nullptr;
  std::string final_path;  // resolve_path(romfile)
  std::string temp_path;
  std::uint64_t length = 0;
};

bool writer_start(Settings& settings, MenuWriter& writer);
bool writer_add_entry(MenuWriter& writer, const MenuEntryHeader& header, RomSource& source);
bool writer_finish(Settings& settings, MenuWriter& writer);
void writer_abort(Settings& settings, MenuWriter& writer);
