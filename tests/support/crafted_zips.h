// Archives crafted byte by byte around the directory's end and first entry, each with the answer minizip gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace fixtures {

struct CraftedZip {
  std::string what;
  Bytes bytes;
  // The first member's uncompressed size as unzOpen2_64 and unzGetCurrentFileInfo64 (with the zip64 extra field
  // applied) list it; none when the archive does not open or its first entry cannot be listed.
  std::optional<std::uint64_t> listed;
  // A record the listing depends on runs past the end of the file, where minizip reads bytes it makes up; sound is
  // then the answer that takes such a record for none.
  bool past_end = false;
  std::optional<std::uint64_t> sound;
};

std::vector<CraftedZip> crafted_zips();

}  // namespace fixtures
