// The index of a variables list: each CRC-32 to where the first line kept for it starts, compact for millions of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvmm {

struct CrcIndex {
  struct Entry {
    std::uint32_t crc = 0;
    std::uint32_t at = 0;  // where the line starts in the list
  };
  // The lines by the top bits of their CRC, each bucket in the order of the list: the first entry of a CRC in its
  // bucket is the first line of it. Adding is appending, so that reading millions of lines touches memory in order.
  static constexpr unsigned kBucketBits = 8;
  std::vector<std::vector<Entry>> buckets;
  std::size_t used = 0;
  std::uint64_t at_max = 0x7FFFFFFFu;  // the positions the lines may start at: what a seek on every system takes
};

// Notes that a line for crc starts at at; the first line noted for a CRC is the one found. False when the index is
// full (at is past at_max): the line is not noted. Throws std::bad_alloc when memory runs out, leaving the index as
// it was.
bool crc_index_add(CrcIndex& index, std::uint32_t crc, std::uint64_t at);
// Where the first line noted for crc starts; false when none is.
bool crc_index_find(const CrcIndex& index, std::uint32_t crc, std::uint64_t& at);

}  // namespace tolvmm
