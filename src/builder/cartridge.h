// The cartridge a menu ROM is made for: its size, whether a collection larger than it is split, and the warning for a
// menu ROM that cannot fit it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvmm {

// A full 256 Mbit cartridge, the largest there is and the size a run assumes unless told another.
inline constexpr std::uint64_t kCartridgeBytes = 33554432;

// Check Size gives it for an estimate above the cartridge's size, Make Rom for a finished ROM above it.
inline constexpr const char* kTooBig = "File to big please reduce the number of roms\r\n";

// What a run is told of the cartridge beside the settings (tolvmm's --cart-size and --split).
struct CartOptions {
  std::uint64_t size = kCartridgeBytes;  // bytes; at most kCartridgeBytes
  bool split = false;                    // a set larger than the cartridge becomes several menu ROMs
};

// "4M", "8M", "16M", "32M" (any number of MiB followed by M) or a number of bytes, from 1 byte to kCartridgeBytes;
// false for anything else.
bool parse_cart_size(std::string_view text, std::uint64_t& bytes);

// The size as the log names it: "8 MiB" for whole MiB, else "1000000 bytes".
std::string cart_size_text(std::uint64_t bytes);

}  // namespace tolvmm
