// The index of a variables list: the lines' positions in buckets by CRC, each in the order of the list.
#include "database/crc_index.h"

#include <algorithm>

namespace tolvmm {

namespace {

constexpr std::size_t kBucketCount = std::size_t{1} << CrcIndex::kBucketBits;
// A bucket is ordered once lookups have looked through this many times its entries, and only when it is this large:
// ordering costs a few times what one search does, so lookups never spend more than a few times what they would
// have anyway, and a list of evenly spread CRCs is never ordered.
constexpr std::uint64_t kSearchesBeforeOrder = 8;
constexpr std::size_t kSmallestOrdered = 256;

std::size_t bucket_of(std::uint32_t crc) { return crc >> (32 - CrcIndex::kBucketBits); }

// CRCs spread evenly over the buckets, give or take: the room of each bucket for lines lines.
std::size_t bucket_room(std::size_t lines) {
  return (lines >> CrcIndex::kBucketBits) + (lines >> (CrcIndex::kBucketBits + 3)) + 1;
}

// Empty buckets whose room comes from block, or from the heap when there is none; the index is left as it was when
// memory runs out.
void make_buckets(CrcIndex& index, std::unique_ptr<std::pmr::monotonic_buffer_resource> block) {
  auto buckets = std::make_unique<CrcIndex::Buckets>();
  buckets->block = std::move(block);
  std::pmr::memory_resource* memory =
      buckets->block ? buckets->block.get() : std::pmr::new_delete_resource();
  buckets->lists.reserve(kBucketCount);
  for (std::size_t i = 0; i < kBucketCount; ++i) buckets->lists.emplace_back(memory);
  buckets->looked_through.assign(kBucketCount, 0);
  buckets->ordered.assign(kBucketCount, 0);
  index.buckets = std::move(buckets);
}

}  // namespace

bool crc_index_add_first(CrcIndex& index, std::uint32_t crc, std::uint64_t at) {
  if (at > index.at_max || at > 0xFFFFFFFFu) return false;
  if (!index.buckets) make_buckets(index, nullptr);
  return crc_index_add(index, crc, at);
}

std::size_t crc_index_room_for(std::size_t lines) {
  return kBucketCount * (bucket_room(lines) * sizeof(CrcIndex::Entry) + alignof(CrcIndex::Entry));
}

void crc_index_reserve(CrcIndex& index, std::size_t lines, void* room, std::size_t room_size) {
  if (index.buckets) return;
  const std::size_t each = bucket_room(lines);
  const std::size_t bytes = crc_index_room_for(lines);
  std::pmr::memory_resource* const heap = std::pmr::new_delete_resource();
  make_buckets(index, room != nullptr && room_size >= bytes
                          ? std::make_unique<std::pmr::monotonic_buffer_resource>(room, room_size, heap)
                          : std::make_unique<std::pmr::monotonic_buffer_resource>(bytes, heap));
  for (std::pmr::vector<CrcIndex::Entry>& bucket : index.buckets->lists) bucket.reserve(each);
}

bool crc_index_find(const CrcIndex& index, std::uint32_t crc, std::uint64_t& at, std::uint64_t from) {
  if (!index.buckets) return false;
  CrcIndex::Buckets& buckets = *index.buckets;
  const std::size_t b = bucket_of(crc);
  std::pmr::vector<CrcIndex::Entry>& bucket = buckets.lists[b];
  auto first = bucket.begin();
  if (!buckets.ordered[b] && bucket.size() >= kSmallestOrdered &&
      buckets.looked_through[b] >= kSearchesBeforeOrder * bucket.size()) {
    std::stable_sort(bucket.begin(), bucket.end(),
                     [](const CrcIndex::Entry& a, const CrcIndex::Entry& e) { return a.crc < e.crc; });
    buckets.ordered[b] = 1;
  }
  if (buckets.ordered[b]) {
    first = std::lower_bound(bucket.begin(), bucket.end(), crc,
                             [](const CrcIndex::Entry& e, std::uint32_t value) { return e.crc < value; });
  }
  for (auto it = first; it != bucket.end(); ++it) {
    if (buckets.ordered[b] && it->crc != crc) break;
    if (it->crc == crc && it->at >= from) {
      at = it->at;
      if (!buckets.ordered[b]) buckets.looked_through[b] += static_cast<std::uint64_t>(it - first) + 1;
      return true;
    }
  }
  if (!buckets.ordered[b]) buckets.looked_through[b] += bucket.size();
  return false;
}

}  // namespace tolvmm
