// The largest Game Boy Advance cartridge, and the warning for a menu ROM that cannot fit one.
#pragma once

#include <cstdint>

namespace tolvmm {

// A full 256 Mbit cartridge.
inline constexpr std::uint64_t kCartridgeBytes = 33554432;

// Check Size gives it for an estimate above kCartridgeBytes, Make Rom for a finished ROM above it.
inline constexpr const char* kTooBig = "File to big please reduce the number of roms\r\n";

}  // namespace tolvmm
