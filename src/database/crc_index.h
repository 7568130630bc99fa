// The index of a variables list: each CRC-32 to where the first line kept for it starts, compact for millions of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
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
  // The buckets, and the block they take their room from once room is made for many lines at once (crc_index_reserve):
  // one allocation rather than hundreds, freed at once. The lists are declared after it, so they go first.
  struct Buckets {
    std::unique_ptr<std::pmr::monotonic_buffer_resource> block;
    std::vector<std::pmr::vector<Entry>> lists;
    // Per bucket, for lookups: the entries looked through so far, and whether the list is ordered by CRC (a stable
    // order, so the lines of one CRC keep the order they were noted in). A bucket that lookups have looked through
    // several times over is ordered once, so that no list, however its CRCs fall, makes each lookup a long search.
    std::vector<std::uint64_t> looked_through;
    std::vector<char> ordered;
  };
  std::unique_ptr<Buckets> buckets;
  std::size_t used = 0;
  std::uint64_t at_max = 0x7FFFFFFFu;  // the positions the lines may start at: what a seek on every system takes
};

// crc_index_add for the first line of an index, or one past at_max.
bool crc_index_add_first(CrcIndex& index, std::uint32_t crc, std::uint64_t at);

// Notes that a line for crc starts at at; the first line noted for a CRC is the one found. False when the index is
// full (at is past at_max): the line is not noted. Throws std::bad_alloc when memory runs out, leaving the index as
// it was. Inline, as it is called for every line of a list of millions.
inline bool crc_index_add(CrcIndex& index, std::uint32_t crc, std::uint64_t at) {
  if (index.buckets == nullptr || at > index.at_max || at > 0xFFFFFFFFu) return crc_index_add_first(index, crc, at);
  const std::size_t b = crc >> (32 - CrcIndex::kBucketBits);
  index.buckets->lists[b].push_back({crc, static_cast<std::uint32_t>(at)});
  // What comes after the ordered part was noted after all of it, so a search in list order still finds the first.
  index.buckets->ordered[b] = 0;
  ++index.used;
  return true;
}
// Makes room for about lines lines spread evenly over the buckets, so that noting them seldom moves a bucket: in room
// when given (at least crc_index_room_for(lines) bytes, which must outlive the index), else from the heap. A bucket
// that outgrows its room takes more from the heap. Throws std::bad_alloc when memory runs out.
void crc_index_reserve(CrcIndex& index, std::size_t lines, void* room = nullptr, std::size_t room_size = 0);
// The bytes crc_index_reserve takes for lines lines.
std::size_t crc_index_room_for(std::size_t lines);
// Where the first line noted for crc at or after from starts; false when none is. It may reorder a bucket (keeping
// every answer the same), so lookups in one index are made from one thread at a time.
bool crc_index_find(const CrcIndex& index, std::uint32_t crc, std::uint64_t& at, std::uint64_t from = 0);

}  // namespace tolvmm
