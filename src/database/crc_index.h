// The index of a variables list: each CRC-32 to the first line kept for it, compact enough for millions of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvmm {

struct CrcIndex {
  struct Slot {
    std::uint32_t crc = 0;
    std::uint32_t text_at = 0;  // where the line starts (block * kBlockSize + offset), plus one; 0 for a free slot
  };
  std::vector<Slot> table;  // open addressing, a power of two in size, at most three quarters of it in use
  std::size_t used = 0;
  // The lines kept, each ended by a zero byte, in blocks of kBlockSize that are never moved once filled: a list of
  // millions of lines costs no copying of what is kept, nor twice its size while it grows.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  std::vector<std::string> blocks;
  std::size_t text_max = 0xFFFFFFFEu;  // the positions the lines may reach: what 32 bits hold
};

// Keeps line (up to its zero byte) for crc, unless crc has a line already: the first one stays. False when the
// index is full (its text would pass text_max): the line is not kept. Throws std::bad_alloc when memory runs out,
// leaving the index as it was.
bool crc_index_add(CrcIndex& index, std::uint32_t crc, const char* line);
// The line kept for crc, or nullptr.
const char* crc_index_find(const CrcIndex& index, std::uint32_t crc);

}  // namespace tolvmm
