// The menu title builder: a game's display name turned into the 32-byte title field of its entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tolvmm {

inline constexpr std::size_t kTitleMax = 29;
// Games smaller than this many bytes can be sent by multiboot and get the small mark.
inline constexpr std::uint32_t kSmallRomLimit = 192000;

std::array<char, 32> build_title(std::string_view display_name, int counter, std::uint32_t size,
                                 const Settings& settings);

// The title of display_name before numbering and the small mark: extensions cut and, with cleanlist, tags cleaned;
// at most 29 characters.
std::string base_title(std::string_view display_name, const Settings& settings);

// The title field of a title given as it is (a games file's): up to its first NUL, cut to 29 characters, then
// numbered and marked as build_title does. base_title's result gives build_title's field.
std::array<char, 32> title_from_base(std::string_view base, int counter, std::uint32_t size, const Settings& settings);

}  // namespace tolvmm
