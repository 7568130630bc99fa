// Dealing games into parts that each fit the cartridge, naming the parts, and logging them.
#include "builder/menu_split.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "builder/menu_writer.h"
#include "platform/file_identity.h"
#include "platform/path_rules.h"

namespace tolvmm {

namespace {

constexpr const char* kPart = "Part %" PRIu64 " of %" PRIu64 ": %s, %" PRIu64 " %s, %.1f MiB\r\n";
constexpr const char* kEarlierParts = "Left as they were, from an earlier split: %s\r\n";
constexpr const char* kTooLargeForCart = "%s is too large for a cartridge of %s, skipping\r\n";

std::size_t name_start(const std::string& path) { return platform::directory_of(path).size(); }

}  // namespace

bool fits_cart(std::uint64_t length, std::uint64_t cart_size, bool padsize) {
  // With padsize on, a ROM of 3 MiB counts as 4 MiB: it fits a cartridge of 4 MiB but not one of
  // 3.
  return (padsize ? padded_length(length) : length) <= cart_size;
}

// The part in hand is tried first, then an empty one. Without padding, a cartridge of 100, a base
// of 20 and a length of 70: an entry of 30 makes exactly 100 and is added, one of 40 makes 110
// here but 60 in a new part, and one of 90 makes 110 even there and is skipped.
PartStep next_part_step(std::uint64_t base, std::uint64_t length, std::uint64_t entry, std::uint64_t cart_size,
                        bool padsize) {
  if (fits_cart(length + entry, cart_size, padsize)) return PartStep::Add;
  if (!fits_cart(base + entry, cart_size, padsize)) return PartStep::Skip;
  return PartStep::NewPart;
}

std::string part_path(const std::string& romfile, std::size_t index) {
  const std::size_t start = name_start(romfile);
  std::size_t dot = romfile.rfind('.');
  // A dot in a folder's name is no extension: "/x.y/menu" gives "/x.y/menu-2".
  if (dot == std::string::npos || dot <= start) dot = romfile.size();
  return romfile.substr(0, dot) + "-" + std::to_string(index) + romfile.substr(dot);
}

std::vector<std::string> earlier_parts(const std::string& romfile, std::size_t after) {
  std::vector<std::string> found;
  // The search ends at the first number missing: with parts 4 and 6 present and 5 gone, after = 3
  // finds only part 4.
  for (std::size_t i = after + 1;; ++i) {
    const std::string path = part_path(romfile, i);
    platform::FileIdentity id;
    if (!platform::file_identity(path, id)) break;
    found.push_back(path);
  }
  return found;
}

void report_part(Reporter& reporter, const PartReport& part) {
  // The casts match PRIu64 where std::size_t is narrower than 64 bits.
  log_message(reporter, kPart, static_cast<std::uint64_t>(part.index), static_cast<std::uint64_t>(part.count),
              part.path.c_str(), static_cast<std::uint64_t>(part.games),
              part.games == 1 ? "game" : "games", static_cast<double>(part.bytes) / 1048576.0);
  reporter.report(PartWritten{part});
}

void report_earlier_parts(Reporter& reporter, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::string list;
  for (const std::string& p : paths) list += (list.empty() ? "" : ", ") + p;
  log_message(reporter, kEarlierParts, list.c_str());
}

void report_too_large_for_cart(Reporter& reporter, const std::string& name, std::uint64_t cart_size) {
  log_message(reporter, kTooLargeForCart, name.c_str(), cart_size_text(cart_size).c_str());
  reporter.report(GameSkipped{name, SkipReason::TooLarge});
}

// Only the recorded size is padded. The next part starts from base_, since each part carries its
// own emulator image and splash.
void PartPlan::close_part() {
  parts_.push_back({games_, padsize_ ? padded_length(length_) : length_});
  length_ = base_;
  games_ = 0;
}

// A skipped game changes nothing, so the part stays open for a smaller one after it. On NewPart
// the entry is already counted in the new part when this returns.
PartStep PartPlan::deal(std::uint64_t entry) {
  const PartStep step = next_part_step(base_, length_, entry, cart_size_, padsize_);
  if (step == PartStep::Skip) return step;
  if (step == PartStep::NewPart) close_part();
  length_ += entry;
  ++games_;
  return step;
}

std::vector<PlannedPart> PartPlan::finish() {
  // A plan with no games dealt still yields one part. The list is moved out, so finish ends the
  // plan's use.
  if (games_ > 0 || parts_.empty()) close_part();
  return std::move(parts_);
}

}  // namespace tolvmm
