// The runs both windows' tests make with the cartridge's choices on a folder of seven 1 MiB games, the options that
// give tolvmm the same run, and what the output folder and the strip show after each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ui/control_template.h"

namespace ui_test {

struct CartRunCase {
  int action;
  const char* command;  // tolvmm's
  int choice;           // in the list: 0 is 4 MiB
  bool split;
  std::vector<std::string> options;
  std::size_t files;      // what Make Rom leaves in the output folder
  const char* strip_end;  // how the strip's text ends
};

// Three games fit beside the 4 KiB emulator image in 4 MiB and the fourth would not: a split makes three parts (3, 3
// and 1 games), and menu.gba itself is not written. All seven fit in 8 MiB: one ROM, exactly as without the split.
inline const std::vector<CartRunCase> kCartRunCases = {
    {tolvmm::control_id::kMakeRom, "make", 0, true, {"--cart-size", "4M", "--split"}, 3, "Done: 7 of 7 games, 3 menu ROMs"},
    {tolvmm::control_id::kCheckSize, "size", 0, true, {"--cart-size", "4M", "--split"}, 0,
     "Done: 7 of 7 games, 3 menu ROMs"},
    // Too large for the cartridge: "File to big", and the run says so, as tolvmm's does.
    {tolvmm::control_id::kMakeRom, "make", 0, false, {"--cart-size", "4M"}, 1, " MiB written"},
    {tolvmm::control_id::kCheckSize, "size", 0, false, {"--cart-size", "4M"}, 0, "Done: 7 of 7 games"},
    {tolvmm::control_id::kMakeRom, "make", 1, true, {"--cart-size", "8M", "--split"}, 1, " MiB written"},
    {tolvmm::control_id::kCheckSize, "size", 2, false, {"--cart-size", "16M"}, 0, "Done: 7 of 7 games"},
    // The defaults: 32 MiB, no split, the run as it always was.
    {tolvmm::control_id::kMakeRom, "make", 3, false, {}, 1, " MiB written"},
};

}  // namespace ui_test
