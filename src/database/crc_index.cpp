// The index of a variables list: open addressing over the CRCs, the lines themselves in one block of text.
#include "database/crc_index.h"

#include <algorithm>
#include <cstring>

namespace tolvmm {

namespace {

constexpr std::size_t kFirstSize = 1024;
constexpr std::size_t kTextMax = 0xFFFFFFFEu;

// CRCs chosen by whoever wrote the list could share their low bits; a multiplication spreads them over the table.
std::size_t home_of(std::uint32_t crc, std::size_t size) {
  return static_cast<std::size_t>((crc * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

// The slot holding crc, or the free slot where it belongs.
std::size_t slot_of(const std::vector<CrcIndex::Slot>& table, std::uint32_t crc) {
  std::size_t at = home_of(crc, table.size());
  while (table[at].text_at != 0 && table[at].crc != crc) at = (at + 1) & (table.size() - 1);
  return at;
}

void grow(CrcIndex& index) {
  std::vector<CrcIndex::Slot> larger(index.table.empty() ? kFirstSize : index.table.size() * 2);
  for (const CrcIndex::Slot& slot : index.table)
    if (slot.text_at != 0) larger[slot_of(larger, slot.crc)] = slot;
  index.table.swap(larger);
}

}  // namespace

bool crc_index_add(CrcIndex& index, std::uint32_t crc, const char* line) {
  if ((index.used + 1) * 4 > index.table.size() * 3) grow(index);
  CrcIndex::Slot& slot = index.table[slot_of(index.table, crc)];
  if (slot.text_at != 0) return true;
  const std::size_t length = std::strlen(line);
  // A line never straddles two blocks: one it does not fit in is left with some bytes unused.
  const bool fits = !index.blocks.empty() && index.blocks.back().size() + length + 1 <= CrcIndex::kBlockSize;
  const std::size_t at = fits ? (index.blocks.size() - 1) * CrcIndex::kBlockSize + index.blocks.back().size()
                              : index.blocks.size() * CrcIndex::kBlockSize;
  if (at + length + 1 > std::min(index.text_max, kTextMax)) return false;
  // The line is in place before the slot names it, so that running out of memory half way leaves no slot astray.
  if (!fits) index.blocks.emplace_back().reserve(CrcIndex::kBlockSize);
  index.blocks.back().append(line, length).push_back('\0');
  slot.crc = crc;
  slot.text_at = static_cast<std::uint32_t>(at + 1);
  ++index.used;
  return true;
}

const char* crc_index_find(const CrcIndex& index, std::uint32_t crc) {
  if (index.table.empty()) return nullptr;
  const CrcIndex::Slot& slot = index.table[slot_of(index.table, crc)];
  if (slot.text_at == 0) return nullptr;
  const std::size_t at = slot.text_at - 1;
  return index.blocks[at / CrcIndex::kBlockSize].data() + at % CrcIndex::kBlockSize;
}

}  // namespace tolvmm
