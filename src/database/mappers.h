// The mapper table: the iNES mapper number of an image, and the mappers the emulator supports.
#pragma once

#include <array>
#include <cstddef>

namespace tolvmm {

inline constexpr std::array<int, 16> kSupportedMappers = {0, 1, 2, 3, 4, 7, 9, 11, 16, 17, 21, 25, 66, 71, 99, 151};

// The iNES mapper number from an image's first bytes; bytes the image lacks count as zero.
int mapper_number(const unsigned char* header, std::size_t size);

bool is_supported_mapper(int mapper);

}  // namespace tolvmm
