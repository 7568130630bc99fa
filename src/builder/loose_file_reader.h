// The loose-file reader: a game that is a file of its own in the ROM folder, read once, whole.
#pragma once

#include <string>

#include "builder/reporter.h"
#include "builder/rom_source.h"

namespace tolvmm {

// The game at path (its name in source.name) opened as open_source does.
SourceResult open_loose(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit);

}  // namespace tolvmm
