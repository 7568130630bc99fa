// The Check Bad pass: unknown games, bad and over dumps, and mappers the emulator may not support.
#pragma once

#include <array>
#include <string>

#include "builder/run_state.h"

inline constexpr std::array<int, 16> kSupportedMappers = {0, 1, 2, 3, 4, 7, 9, 11, 16, 17, 21, 25, 66, 71, 99, 151};

// The iNES mapper number from an image's first bytes; bytes the image lacks count as zero.
int mapper_number(const unsigned char* header, std::size_t size);

bool check_start(RunState& run);
bool check_before_walk(RunState& run);
bool check_rom(RunState& run, const std::string& name);
bool check_end(RunState& run);
