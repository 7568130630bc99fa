// The menu title builder: a game's display name turned into the 32-byte title field of its entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/settings.h"

namespace tolvmm {

inline constexpr std::size_t kTitleMax = 29;
// Games smaller than this many bytes can be sent by multiboot and get the small mark.
inline constexpr std::uint32_t kSmallRomLimit = 192000;

std::array<char, 32> build_title(std::string_view display_name, int counter, std::uint32_t size,
                                 const Settings& settings);

}  // namespace tolvmm
