// The mapper table: the mapper rule and the mappers the emulator supports.
#include "database/mappers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tolvmm;

namespace {

using Bytes = std::vector<unsigned char>;

TEST(MapperNumberTest, HighNibblesOfBytesSixAndSeven) {
  struct Case {
    Bytes header;
    int mapper;
  };
  const Case cases[] = {
      {{'N', 'E', 'S', 0x1A, 1, 1, 0x51, 0x40}, 69},
      {{'N', 'E', 'S', 0x1A, 1, 1, 0x10, 0x90}, 145},
      {{'N', 'E', 'S', 0x1A, 1, 1, 0x70, 0x90}, 151},
      {{'N', 'E', 'S', 0x1A, 1, 1, 0x00, 0x08}, 0},  // the low bits of byte 7 do not count
      {{'N', 'E', 'S', 0x1A, 1, 1, 0x4F, 0x0F}, 4},  // nor do the low bits of byte 6
      {{'N', 'E', 'S', 0x1A, 1, 1, 0xF0, 0xF0}, 255},
      {{'N', 'E', 'S', 0x1A, 1, 1, 0x40}, 4},  // seven bytes: byte 7 counts as zero
      {{'N', 'E', 'S'}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(mapper_number(c.header.data(), c.header.size()), c.mapper);
}

TEST(MapperNumberTest, SupportedMappers) {
  for (int m : {0, 1, 2, 3, 4, 7, 9, 11, 16, 17, 21, 25, 66, 71, 99, 151})
    EXPECT_TRUE(is_supported_mapper(m)) << m;
  for (int m : {5, 6, 8, 10, 69, 255}) EXPECT_FALSE(is_supported_mapper(m)) << m;
}

}  // namespace
