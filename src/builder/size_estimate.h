// Check Size: how large the menu ROM would be, with and without padding.
#pragma once

#include "builder/cartridge.h"
#include "builder/reporter.h"
#include "settings/settings.h"

namespace tolvmm {

// True when the report was written, false when it stopped early. Everything goes to reporter (size_reported with the
// totals, run_ended last); settings are only read, copied as the estimate starts, as run_builder does.
// cart is the cartridge the ROM is for; with cart.split, the parts a split set would be written in are reported too
// (part_written), as Make Rom would deal the games by the lengths counted here.
bool estimate_size(const Settings& settings, Reporter& reporter, const CartOptions& cart = {});

}  // namespace tolvmm
