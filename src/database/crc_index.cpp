// The index of a variables list: the lines' positions in buckets by CRC, each in the order of the list.
#include "database/crc_index.h"

namespace tolvmm {

namespace {

constexpr std::size_t kBucketCount = std::size_t{1} << CrcIndex::kBucketBits;

std::size_t bucket_of(std::uint32_t crc) { return crc >> (32 - CrcIndex::kBucketBits); }

// Empty buckets whose room comes from block, or from the heap when there is none; the index is left as it was when
// memory runs out.
void make_buckets(CrcIndex& index, std::unique_ptr<std::pmr::monotonic_buffer_resource> block) {
  auto buckets = std::make_unique<CrcIndex::Buckets>();
  buckets->block = std::move(block);
  std::pmr::memory_resource* memory =
      buckets->block ? buckets->block.get() : std::pmr::new_delete_resource();
  buckets->lists.reserve(kBucketCount);
  for (std::size_t i = 0; i < kBucketCount; ++i) buckets->lists.emplace_back(memory);
  index.buckets = std::move(buckets);
}

}  // namespace

bool crc_index_add(CrcIndex& index, std::uint32_t crc, std::uint64_t at) {
  if (at > index.at_max || at > 0xFFFFFFFFu) return false;
  if (!index.buckets) make_buckets(index, nullptr);
  index.buckets->lists[bucket_of(crc)].push_back({crc, static_cast<std::uint32_t>(at)});
  ++index.used;
  return true;
}

void crc_index_reserve(CrcIndex& index, std::size_t lines) {
  if (index.buckets) return;
  // CRCs spread evenly over the buckets, give or take; a bucket that outgrows its room takes more from the heap.
  const std::size_t each = (lines >> CrcIndex::kBucketBits) + (lines >> (CrcIndex::kBucketBits + 3)) + 1;
  const std::size_t bytes = kBucketCount * (each * sizeof(CrcIndex::Entry) + alignof(CrcIndex::Entry));
  make_buckets(index, std::make_unique<std::pmr::monotonic_buffer_resource>(bytes, std::pmr::new_delete_resource()));
  for (std::pmr::vector<CrcIndex::Entry>& bucket : index.buckets->lists) bucket.reserve(each);
}

bool crc_index_find(const CrcIndex& index, std::uint32_t crc, std::uint64_t& at, std::uint64_t from) {
  if (!index.buckets) return false;
  const std::pmr::vector<CrcIndex::Entry>& bucket = index.buckets->lists[bucket_of(crc)];
  for (const CrcIndex::Entry& entry : bucket) {
    if (entry.crc == crc && entry.at >= from) {
      at = entry.at;
      return true;
    }
  }
  return false;
}

}  // namespace tolvmm
