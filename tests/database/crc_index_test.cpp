// The list index: the first line of each CRC is found, however the CRCs fall in the buckets, and a full index says so.
#include "database/crc_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tolvmm;

namespace {

std::uint64_t found_at(const CrcIndex& index, std::uint32_t crc, std::uint64_t from = 0) {
  std::uint64_t at = 0;
  return crc_index_find(index, crc, at, from) ? at : UINT64_MAX;
}

TEST(CrcIndexTest, FindsTheFirstLineOfEachCrc) {
  // CRCs that differ only in their high bits (one bucket each), only in their low bits (all in one bucket), and 0.
  constexpr std::uint32_t kCount = 50000;
  auto crc_of = [](std::uint32_t i) { return i % 2 == 0 ? (i / 2) << 17 : 0xFFF00000u | i / 2; };
  // Without room made, with room for far fewer lines than noted (the buckets outgrow it), and with room for all.
  for (const std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{2 * kCount}}) {
    SCOPED_TRACE("room for " + std::to_string(room));
    CrcIndex index;
    if (room > 0) crc_index_reserve(index, room);
    for (std::uint32_t pass = 0; pass < 2; ++pass)
      for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_TRUE(crc_index_add(index, crc_of(i), pass * kCount + i));
    for (std::uint32_t i = 0; i < kCount; ++i) {
      ASSERT_EQ(found_at(index, crc_of(i)), i) << i;
      // From a position on, the first line there or after it.
      ASSERT_EQ(found_at(index, crc_of(i), i + 1), kCount + i) << i;
      ASSERT_EQ(found_at(index, crc_of(i), kCount + i), kCount + i) << i;
      ASSERT_EQ(found_at(index, crc_of(i), kCount + i + 1), UINT64_MAX) << i;
    }
    EXPECT_EQ(found_at(index, 1u << 31 | 1), UINT64_MAX);
  }
  EXPECT_EQ(found_at(CrcIndex{}, 0), UINT64_MAX);
}

// CRCs that all fall in one bucket, some noted several times and not in the order of their positions: the answers
// stay those of a search in the order noted while lookups go on (the bucket is ordered by CRC after some of them),
// for any from, and after a later line is noted.
TEST(CrcIndexTest, ABucketSearchedOftenGivesTheSameAnswers) {
  constexpr std::uint32_t kCrcs = 2000;
  auto crc_of = [](std::uint32_t i) { return 0xABC00000u | (i * 7919u) % (1u << 20); };
  struct Noted {
    std::uint32_t crc;
    std::uint64_t at;
  };
  std::vector<Noted> noted;
  CrcIndex index;
  for (std::uint32_t i = 0; i < kCrcs; ++i) {
    // Every third CRC has a second line, noted later but at an earlier position; the first noted is the one found.
    noted.push_back({crc_of(i), 100000u + i});
    if (i % 3 == 0) noted.push_back({crc_of(i), 10u + i});
  }
  for (const Noted& n : noted) ASSERT_TRUE(crc_index_add(index, n.crc, n.at));
  auto expected = [&](std::uint32_t crc, std::uint64_t from) {
    for (const Noted& n : noted)
      if (n.crc == crc && n.at >= from) return n.at;
    return UINT64_MAX;
  };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (std::uint32_t i = 0; i < kCrcs; i += 1 + static_cast<std::uint32_t>(round)) {
      for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{100000u + i}, std::uint64_t{100001u + i}})
        ASSERT_EQ(found_at(index, crc_of(i), from), expected(crc_of(i), from)) << i << " from " << from;
      ASSERT_EQ(found_at(index, crc_of(i) ^ 0x80000u), expected(crc_of(i) ^ 0x80000u, 0)) << i;
    }
    if (round == 6) {
      // A line noted after lookups have begun: a CRC already there keeps its first line, a new one is found.
      noted.push_back({crc_of(1), 5});
      noted.push_back({0xABCFFFFFu, 7});
      ASSERT_TRUE(crc_index_add(index, crc_of(1), 5));
      ASSERT_TRUE(crc_index_add(index, 0xABCFFFFFu, 7));
      EXPECT_EQ(found_at(index, 0xABCFFFFFu), 7u);
    }
  }
}

TEST(CrcIndexTest, AFullIndexKeepsWhatItHasAndRefusesTheRest) {
  CrcIndex index;
  index.at_max = 10;
  EXPECT_TRUE(crc_index_add(index, 1, 4));
  EXPECT_TRUE(crc_index_add(index, 1, 2));  // a later line of the same CRC is never the one found
  EXPECT_FALSE(crc_index_add(index, 2, 11));
  EXPECT_TRUE(crc_index_add(index, 3, 10));
  EXPECT_EQ(found_at(index, 1), 4u);
  EXPECT_EQ(found_at(index, 2), UINT64_MAX);
  EXPECT_EQ(found_at(index, 3), 10u);
  // Whatever at_max says, a position must fit the index's 32 bits.
  index.at_max = UINT64_MAX;
  EXPECT_FALSE(crc_index_add(index, 4, std::uint64_t{1} << 32));
  EXPECT_TRUE(crc_index_add(index, 4, 0xFFFFFFFFu));
  EXPECT_EQ(found_at(index, 4), 0xFFFFFFFFu);
}

}  // namespace
