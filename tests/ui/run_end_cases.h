// The runs both windows' tests make one after another on a folder of 1500 games, and what the strip says after each.
#pragma once

#include "ui/control_template.h"

namespace ui_test {

struct RunEndCase {
  int action;
  const char* emulator;  // the emulator image's name in the test's folder
  const char* strip;
};

// A run that is done has walked every game (Check Size too, which counts its games as it finds them); one that stops on
// a failure says so, with no count when it had none; each replaces what the strip showed before.
inline constexpr RunEndCase kRunEndCases[] = {
    {tolvmm::control_id::kListRoms, "emulator.gba", "Done: 1500 of 1500 games"},
    // Make Rom stops before its walk: the emulator image is missing.
    {tolvmm::control_id::kMakeRom, "no emulator.gba", "Failed"},
    {tolvmm::control_id::kCheckSize, "emulator.gba", "Done: 1500 of 1500 games"},
};

}  // namespace ui_test
