// The list index: the first line of each CRC is kept, however the CRCs fall in the table, and a full index says so.
#include "database/crc_index.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvmm;

namespace {

TEST(CrcIndexTest, KeepsTheFirstLineOfEachCrcThroughEveryGrowth) {
  // CRCs that differ only in their high bits, and 0, which must not read as a free slot.
  constexpr std::uint32_t kCount = 100000;
  auto crc_of = [](std::uint32_t i) { return i << 15; };
  CrcIndex index;
  for (int pass = 0; pass < 2; ++pass)
    for (std::uint32_t i = 0; i < kCount; ++i)
      ASSERT_TRUE(crc_index_add(index, crc_of(i), (std::to_string(pass) + "-" + std::to_string(i)).c_str()));
  EXPECT_EQ(index.used, kCount);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const char* line = crc_index_find(index, crc_of(i));
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(std::string(line), "0-" + std::to_string(i));
  }
  EXPECT_EQ(crc_index_find(index, 1), nullptr);
  EXPECT_EQ(crc_index_find(CrcIndex{}, 0), nullptr);
}

TEST(CrcIndexTest, AFullIndexKeepsWhatItHasAndRefusesTheRest) {
  CrcIndex index;
  index.text_max = 10;
  EXPECT_TRUE(crc_index_add(index, 1, "abcd"));   // 5 bytes with its zero
  EXPECT_TRUE(crc_index_add(index, 1, "longer than the rest"));  // already there: nothing to keep
  EXPECT_FALSE(crc_index_add(index, 2, "efghij"));
  EXPECT_TRUE(crc_index_add(index, 3, "efgh"));   // exactly 10
  EXPECT_FALSE(crc_index_add(index, 4, ""));
  EXPECT_STREQ(crc_index_find(index, 1), "abcd");
  EXPECT_EQ(crc_index_find(index, 2), nullptr);
  EXPECT_STREQ(crc_index_find(index, 3), "efgh");
  EXPECT_EQ(crc_index_find(index, 4), nullptr);
}

}  // namespace
