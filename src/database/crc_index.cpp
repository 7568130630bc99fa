// The index of a variables list: the lines' positions in buckets by CRC, each in the order of the list.
#include "database/crc_index.h"

namespace tolvmm {

namespace {

std::size_t bucket_of(std::uint32_t crc) { return crc >> (32 - CrcIndex::kBucketBits); }

}  // namespace

bool crc_index_add(CrcIndex& index, std::uint32_t crc, std::uint64_t at) {
  if (at > index.at_max || at > 0xFFFFFFFFu) return false;
  if (index.buckets.empty()) index.buckets.resize(std::size_t{1} << CrcIndex::kBucketBits);
  index.buckets[bucket_of(crc)].push_back({crc, static_cast<std::uint32_t>(at)});
  ++index.used;
  return true;
}

bool crc_index_find(const CrcIndex& index, std::uint32_t crc, std::uint64_t& at) {
  if (index.buckets.empty()) return false;
  for (const CrcIndex::Entry& entry : index.buckets[bucket_of(crc)]) {
    if (entry.crc == crc) {
      at = entry.at;
      return true;
    }
  }
  return false;
}

}  // namespace tolvmm
