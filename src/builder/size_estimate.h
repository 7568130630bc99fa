// Check Size: how large the menu ROM would be, with and without padding.
#pragma once

#include "settings/settings.h"

// True when the report was written, false when it stopped early.
bool estimate_size(Settings& settings);
