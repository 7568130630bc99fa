// Test fixtures: ZIP archives, written by Python's zipfile or field by field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/images.h"

namespace fixtures {

// Writes a ZIP archive holding the members in order, with Python's zipfile (method "stored" or "deflated"); on Windows,
// which has no Python, with a writer of the same layout.
void make_zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& members,
              const std::string& method = "deflated");

// An archive written field by field, in the plain layout of Python's zipfile (no data descriptors), so that a
// member's directory entry can claim any uncompressed size for its data, with the data's true CRC. A claim of
// 0xFFFFFFFF or more is given in a zip64 extra field of the directory, the 32-bit fields then holding 0xFFFFFFFF.
struct ZipMember {
  std::string name;  // UTF-8; flagged as such when it is not ASCII
  Bytes data;
  bool deflated = false;  // else stored
  std::uint64_t claimed_size = 0;
};
Bytes zip_bytes(const std::vector<ZipMember>& members);
// One member that claims claim bytes.
Bytes zip_with_claim(const std::string& name, const Bytes& data, std::uint64_t claim, bool deflated = false);

// count games of many sizes and mappers in folder, "Game 00" on, in an order that workers reading ahead finish out of:
// every third loose, the others zipped, stored and deflated in turn. Images from seed on; each is handed to each
// (index, name without extension, image), for a list to be made of them.
void write_mixed_games(const std::string& folder, int count, std::uint32_t seed,
                       const std::function<void(int, const std::string&, const Bytes&)>& each = {});

}  // namespace fixtures
