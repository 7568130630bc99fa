// The CRCs a run's games have, looked for among the millions of lines of a large variables list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tolvmm {

// The CRCs in order, without repeats, and two tables of bits: one for the text of the last four digits of each (most
// lines of a list are passed over on one bit of it, before their digits are read), one for each value of a CRC's low
// 16 bits (most other CRCs are ruled out on one bit, without a search).
struct CrcSet {
  std::vector<std::uint32_t> crcs;
  std::vector<std::uint64_t> low_bits;
  std::vector<std::uint64_t> text_bits;  // a bit for each value crc_text_bit gives for one of them
};

constexpr unsigned kCrcTextBits = 17;

CrcSet make_crc_set(std::vector<std::uint32_t> crcs);

// The bit of text_bits for the last four characters of a CRC written "%08x" (or of any eight characters).
inline std::uint32_t crc_text_bit(const char* text) {
  std::uint32_t word = 0;
  std::memcpy(&word, text + 4, sizeof word);
  return (word * 0x9E3779B1u) >> (32 - kCrcTextBits);
}

// Whether a text that starts with eight characters may be a CRC of the set written "%08x": false rules it out, at
// the cost of a multiplication and a bit, without reading its characters as digits.
inline bool crc_set_may_start(const CrcSet& set, const char* text) {
  const std::uint32_t bit = crc_text_bit(text);
  return !set.text_bits.empty() && ((set.text_bits[bit >> 6] >> (bit & 63u)) & 1u) != 0;
}

inline bool crc_set_holds(const CrcSet& set, std::uint32_t crc) {
  const std::uint32_t low = crc & 0xFFFFu;
  return !set.low_bits.empty() && ((set.low_bits[low >> 6] >> (low & 63u)) & 1u) != 0 &&
         std::binary_search(set.crcs.begin(), set.crcs.end(), crc);
}

}  // namespace tolvmm
