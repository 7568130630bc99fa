// Fuzz target: the two variables-list lookups over arbitrary list bytes, for the CRCs that the list itself names, and
// the list's index, read in blocks and on threads over slices of sizes the input picks, against a scan of the list
// from its top.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/vars_list.h"
#include "fuzz_support.h"

using namespace tolvmm;

namespace {

constexpr std::size_t kMaxCrcs = 16;
constexpr std::size_t kCrcDigits = 8;
constexpr std::size_t kNameMax = 190;

int hex_digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The CRCs worth asking for: the first four bytes taken as a number (mostly a miss), and the eight hexadecimal digits,
// in either case, at the start of every line and of every piece that a 199-character read splits off a longer line,
// so that lookups also land on the lines the fuzzer builds.
std::vector<std::uint32_t> crcs_named_by(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kReadMax = 199;
  std::vector<std::uint32_t> crcs;
  if (size >= 4) crcs.push_back(fuzz::get_u32(data));
  for (std::size_t at = 0, piece = 0; at < size && crcs.size() < kMaxCrcs; ++at) {
    const bool starts_piece = at == 0 || data[at - 1] == '\n' || piece == kReadMax;
    piece = starts_piece ? 1 : piece + 1;
    if (!starts_piece) continue;
    if (size - at < kCrcDigits) break;
    std::uint32_t crc = 0;
    bool hex = true;
    for (std::size_t i = 0; i < kCrcDigits && hex; ++i) {
      const int d = hex_digit(data[at + i]);
      hex = d >= 0;
      crc = crc << 4 | static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    if (hex) crcs.push_back(crc);
  }
  return crcs;
}

DatabaseEntry look_up(VarsList& list, std::uint32_t crc) {
  DatabaseEntry entry;
  lookup_variables(list, crc, entry);
  lookup_name(list, crc, entry);
  return entry;
}

void check_entry(const DatabaseEntry& e, bool has_header) {
  FUZZ_CHECK(has_header || !e.in_database);
  // Both passes look for the same first line with the CRC, so they agree on whether the game is known.
  FUZZ_CHECK(e.in_database == e.name_found);
  FUZZ_CHECK(e.in_database || (!e.has_vars && e.var1 == 0 && e.var2 == 0));
  FUZZ_CHECK(e.has_vars || e.var1 == 0);
  FUZZ_CHECK(e.name_found || e.name.empty());
  FUZZ_CHECK(e.name.size() <= kNameMax);
  // The line end belongs to no field.
  FUZZ_CHECK(e.name.find('\n') == std::string::npos);
}

// Positioned reads of the list's bytes, for the slices the index is built in.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
};

std::size_t read_bytes_at(const void* context, char* buffer, std::size_t size, std::uint64_t at, bool&) {
  const auto& bytes = *static_cast<const Bytes*>(context);
  const std::size_t n = at < bytes.size ? std::min<std::size_t>(size, bytes.size - static_cast<std::size_t>(at)) : 0;
  if (n > 0) std::memcpy(buffer, bytes.data + at, n);
  return n;
}

bool same(const DatabaseEntry& a, const DatabaseEntry& b) {
  return a.in_database == b.in_database && a.has_vars == b.has_vars && a.var1 == b.var1 && a.var2 == b.var2 &&
         a.name_found == b.name_found && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> copy;
  VarsList list;
  list.file = fuzz::open_bytes(copy, data, size);
  FUZZ_CHECK(list.file != nullptr);
  // The first byte also picks the size of the blocks the index is read in: small ones (1 to 255 bytes) put block
  // boundaries inside lines, between CR and LF and on NULs; the rest keep the size of a run.
  if (size > 0 && data[0] < 0x80) list.block_size = std::size_t{1} + 2u * data[0];
  // The second picks the threads the index is built on (1, 2, 3 or 7) and the size of its slices (1 to 442 bytes),
  // so that slice boundaries fall inside long lines, at CR LF, on NULs, and before, inside and after the header.
  const Bytes bytes{data, size};
  if (size > 1) {
    constexpr unsigned kThreads[] = {1, 2, 3, 7};
    list.threads = kThreads[data[1] & 3];
    list.slice_size = 1 + 7u * (data[1] >> 2);
    list.source = {read_bytes_at, &bytes, size};
  }

  const bool has_header = find_entries_start(list);
  const std::vector<std::uint32_t> crcs = crcs_named_by(data, size);
  std::vector<DatabaseEntry> first;
  for (const std::uint32_t crc : crcs) {
    first.push_back(look_up(list, crc));
    check_entry(first.back(), has_header);
  }
  // Every lookup starts afresh from the top: asking again, in another order, gives the same answers.
  for (std::size_t i = crcs.size(); i-- > 0;) FUZZ_CHECK(same(look_up(list, crcs[i]), first[i]));
  // The index gives the very line a scan from the top stops at, and the lookups took theirs from it.
  for (std::size_t i = 0; i < crcs.size(); ++i) {
    std::string indexed, scanned;
    const bool found = find_entry_line(list, crcs[i], indexed);
    FUZZ_CHECK(found == scan_for_entry_line(list.file, crcs[i], scanned));
    FUZZ_CHECK(indexed == scanned);
    FUZZ_CHECK(found == first[i].in_database);
  }
  close_list(list);
  return 0;
}
