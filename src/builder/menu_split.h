// The split of a set of games larger than the cartridge: the rule that deals games into parts, the parts' names, and
// the lines the log tells them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/cartridge.h"
#include "builder/reporter.h"

namespace tolvmm {

// What the next game does to the part being made.
enum class PartStep {
  Add,      // it fits the part
  NewPart,  // it does not, but fits a new part of its own
  Skip,     // it fits no part, not even alone beside the emulator image and the splash
};

// The rule: games are dealt in menu order, and a part takes the next one while the ROM (padded when padsize is on)
// stays within the cartridge. base is the length of a part without games (emulator image and splash), length the part's
// length so far, entry the game's entry (header and image, rounded up to four bytes).
PartStep next_part_step(std::uint64_t base, std::uint64_t length, std::uint64_t entry, std::uint64_t cart_size,
                        bool padsize);

// Whether a ROM of this length (padded when padsize) fits the cartridge.
bool fits_cart(std::uint64_t length, std::uint64_t cart_size, bool padsize);

// Part index (from 1) of romfile's path: "/x/menu.gba" gives "/x/menu-2.gba", "/x/menu" gives "/x/menu-2". An
// extension is what follows the file name's last dot, unless that dot starts the name.
std::string part_path(const std::string& romfile, std::size_t index);

// The parts of an earlier, longer split that exist beyond the last of this one: part_path(romfile, after + 1) and
// those after it, as long as they exist.
std::vector<std::string> earlier_parts(const std::string& romfile, std::size_t after);

// "Part 2 of 5: /x/menu-2.gba, 812 games, 31.9 MiB", and the event.
void report_part(Reporter& reporter, const PartReport& part);
// The line naming the parts of an earlier split that were left as they are; nothing when there are none.
void report_earlier_parts(Reporter& reporter, const std::vector<std::string>& paths);
// "NAME is too large for a cartridge of 4 MiB, skipping", and the skip event.
void report_too_large_for_cart(Reporter& reporter, const std::string& name, std::uint64_t cart_size);

// Check Size's parts: the entries of the games counted dealt by the rule, one at a time in menu order.
struct PlannedPart {
  std::size_t games = 0;
  std::uint64_t bytes = 0;  // padding included
};
class PartPlan {
 public:
  PartPlan(std::uint64_t base, std::uint64_t cart_size, bool padsize)
      : base_(base), length_(base), cart_size_(cart_size), padsize_(padsize) {}
  // Where the next game's entry goes.
  PartStep deal(std::uint64_t entry);
  // The parts, the last one closed (a set without games is one part of the base alone).
  std::vector<PlannedPart> finish();

 private:
  void close_part();
  std::uint64_t base_, length_, cart_size_;
  bool padsize_;
  std::size_t games_ = 0;
  std::vector<PlannedPart> parts_;
};

}  // namespace tolvmm
