// A set of CRCs: sorted, and their low bits marked.
#include "database/crc_set.h"

#include <cstdio>

namespace tolvmm {

// Sorts the CRCs and drops repeats, since crc_set_holds looks them up by binary search, then marks
// each in both bit tables.
CrcSet make_crc_set(std::vector<std::uint32_t> crcs) {
  CrcSet set;
  std::sort(crcs.begin(), crcs.end());
  crcs.erase(std::unique(crcs.begin(), crcs.end()), crcs.end());
  set.crcs = std::move(crcs);
  set.low_bits.assign((std::size_t{1} << 16) / 64, 0);
  set.text_bits.assign((std::size_t{1} << kCrcTextBits) / 64, 0);
  for (const std::uint32_t crc : set.crcs) {
    const std::uint32_t low = crc & 0xFFFFu;
    // Low bits 0x1234 (4660) set bit 52 of word 72.
    set.low_bits[low >> 6] |= std::uint64_t{1} << (low & 63u);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    // Must be the lowercase, zero-padded text that crc_set_may_start hashes, or lines of this CRC
    // would be passed over.
    const std::uint32_t bit = crc_text_bit(text);
    set.text_bits[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
  }
  return set;
}

}  // namespace tolvmm
