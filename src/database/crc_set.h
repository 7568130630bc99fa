// The CRCs a run's games have, looked for among the millions of lines of a large variables list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tolvmm {

// The CRCs in order, without repeats, and a bit for each value of a CRC's low 16 bits that one of them has: most
// lines of a list are passed over on one bit, without a search.
struct CrcSet {
  std::vector<std::uint32_t> crcs;
  std::vector<std::uint64_t> low_bits;
};

CrcSet make_crc_set(std::vector<std::uint32_t> crcs);

// Whether a CRC whose low 16 bits are low may be in the set: false rules it out.
inline bool crc_set_may_hold(const CrcSet& set, std::uint32_t low) {
  return !set.low_bits.empty() && ((set.low_bits[(low & 0xFFFFu) >> 6] >> (low & 63u)) & 1u) != 0;
}

inline bool crc_set_holds(const CrcSet& set, std::uint32_t crc) {
  return crc_set_may_hold(set, crc & 0xFFFFu) && std::binary_search(set.crcs.begin(), set.crcs.end(), crc);
}

}  // namespace tolvmm
