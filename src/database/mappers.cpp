// The iNES mapper number and the emulator's table of supported mappers.
#include "database/mappers.h"

#include <algorithm>

namespace tolvmm {

int mapper_number(const unsigned char* header, std::size_t size) {
  // An image too short to have bytes 6 and 7 reads them as zero, never as bytes of another game.
  const unsigned flags6 = size > 6 ? header[6] : 0;
  const unsigned flags7 = size > 7 ? header[7] : 0;
  return static_cast<int>((flags6 >> 4) | (flags7 & 0xF0));
}

bool is_supported_mapper(int mapper) {
  return std::find(kSupportedMappers.begin(), kSupportedMappers.end(), mapper) != kSupportedMappers.end();
}

}  // namespace tolvmm
