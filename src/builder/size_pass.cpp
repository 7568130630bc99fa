// Check Size: the menu ROM's size from file lengths and archive entries, with and without padding.
#include "builder/size_pass.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "builder/cartridge.h"
#include "builder/menu_split.h"
#include "builder/menu_writer.h"
#include "builder/messages.h"
#include "builder/rom_source.h"
#include "database/list_slices.h"
#include "platform/file_info.h"
#include "platform/path_rules.h"

namespace tolvmm {

namespace {

constexpr const char* kUnableToRead = "Unable to read files in dir -> %s <- !\r\n";
constexpr const char* kTotal = "Total Romsize = %s Mbit (%" PRIu64 " bytes)\r\n";
constexpr const char* kTotalPadded = "Total Romsize after padding = %s Mbit (%" PRIu64 " bytes)\r\n";

constexpr const char* kFits = "The menu ROM fits a cartridge of %s\r\n";
constexpr const char* kPartsFor = "%" PRIu64 " menu ROMs for a cartridge of %s\r\n";
constexpr const char* kPartsForSkipped =
    "%" PRIu64 " menu ROMs for a cartridge of %s, %" PRIu64 " %s too large for it left out\r\n";

constexpr std::uint64_t kMaxTotal = std::numeric_limits<std::uint64_t>::max();

// The games measured at once, ahead of their turns: enough to keep the jobs busy, few enough that a request to stop is
// seen soon on a slow folder.
constexpr std::size_t kMeasuredAtOnce = 512;

// Totals stop at the largest count rather than wrap round to a small one; such a total draws the warning all the same.
std::uint64_t add(std::uint64_t total, std::uint64_t n) { return n > kMaxTotal - total ? kMaxTotal : total + n; }

std::uint64_t round_up4(std::uint64_t n) { return n > kMaxTotal - 3 ? kMaxTotal : (n + 3) & ~std::uint64_t{3}; }

// Megabits with two decimals: bytes * 2^-20 * 8.
std::string megabits(std::uint64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bytes) / 1048576.0 * 8.0);
  return text;
}

// After the totals: whether the ROM fits the cartridge. A split set's parts, as Make Rom would write them.
void report_fit(const Run& run, const std::vector<PlannedPart>& parts, std::size_t skipped, std::uint64_t total) {
  const CartOptions& cart = run.cart;
  if (parts.size() > 1) {
    const std::string& romfile = run.inputs.output;
    for (std::size_t i = 0; i < parts.size(); ++i)
      report_part(run.reporter, {i + 1, parts.size(), part_path(romfile, i + 1), parts[i].games, parts[i].bytes});
    if (skipped == 0) {
      log_message(run.reporter, kPartsFor, static_cast<std::uint64_t>(parts.size()), cart_size_text(cart.size).c_str());
    } else {
      log_message(run.reporter, kPartsForSkipped, static_cast<std::uint64_t>(parts.size()),
                  cart_size_text(cart.size).c_str(), static_cast<std::uint64_t>(skipped),
                  skipped == 1 ? "game" : "games");
    }
    return;
  }
  // A split leaves out what fits no part, and may go on in one ROM without it.
  const bool fits = parts.size() == 1 ? parts[0].bytes <= cart.size : total <= cart.size;
  if (!fits) {
    log_message(run.reporter, kTooBig);
  } else if (cart.split || cart.size != kCartridgeBytes) {
    log_message(run.reporter, kFits, cart_size_text(cart.size).c_str());
  }
}

}  // namespace

bool SizePass::start(Run& run) {
  const Settings& settings = run.settings;
  std::uint64_t length = 0;
  if (!platform::regular_file_length(run.inputs.emulator, length)) {
    const int error = errno;
    log_message(run.reporter, kTolvaneNotFound, settings.emulator_image.c_str());
    report_problem(run.reporter, ProblemKind::Failure, kCannotOpenEmulator, run.inputs.emulator, error);
    return false;
  }
  total_ = round_up4(length);
  if (settings.usesplash) {
    if (platform::regular_file_length(run.inputs.splash, length)) {
      total_ = round_up4(add(total_, length));
    } else {
      const int error = errno;
      log_message(run.reporter, kSplashNotFound);
      report_problem(run.reporter, ProblemKind::Warning, kCannotOpenSplash, run.inputs.splash, error);
    }
  }
  plan_ = PartPlan(total_, run.cart.size, settings.padsize);
  return true;
}

void SizePass::folder_unreadable(Run& run) {
  log_message(run.reporter, kUnableToRead, platform::search_pattern(run.settings.rompath).c_str());
}

bool SizePass::game(Run& run, VarsList&, const std::string& name, OpenedGame&) {
  // The walk takes run.names in order; the next batch is measured once the walk reaches it.
  const std::size_t turn = turn_++;
  if (turn >= measured_from_ + measured_.size()) {
    measured_from_ = turn;
    measured_.assign(std::min(kMeasuredAtOnce, run.names.size() - std::min(turn, run.names.size())), std::nullopt);
    run_on_threads(run.jobs, measured_.size(), [&](std::size_t i) {
      try {
        measured_[i] = measure_game(run.settings.rompath, run.names[measured_from_ + i]);
      } catch (const std::bad_alloc&) {
        // Measured again at its turn, where running out of memory ends the run as it always did.
      }
    });
  }
  const std::size_t at = turn - measured_from_;
  const GameMeasure measure = at < measured_.size() && measured_[at] && run.names[turn] == name
                                  ? *measured_[at]
                                  : measure_game(run.settings.rompath, name);
  std::uint64_t length = 0;
  if (measured_length(name, measure, length, run.reporter)) {
    total_ = add(total_, length + kMenuEntryHeaderSize);
    ++counted_;
    // Dealt as Make Rom deals the images: each rounded up to four bytes behind its header.
    if (run.cart.split && plan_.deal(kMenuEntryHeaderSize + round_up4(length)) == PartStep::Skip) {
      report_too_large_for_cart(run.reporter, name, run.cart.size);
      ++skipped_;
    }
  }
  return true;
}

bool SizePass::end(Run& run) {
  SizeReport report;
  report.games = counted_;
  report.total = total_;
  if (counted_ == 0) log_message(run.reporter, kNoRoms);
  log_message(run.reporter, kTotal, megabits(total_).c_str(), total_);
  if (run.settings.padsize) {
    report.padded = true;
    report.padded_total = padded_length(total_);
    log_message(run.reporter, kTotalPadded, megabits(report.padded_total).c_str(), report.padded_total);
  }
  report.too_big = total_ > run.cart.size;
  report_fit(run, run.cart.split ? plan_.finish() : std::vector<PlannedPart>{}, skipped_, total_);
  run.reporter.report(SizeReported{report});
  return true;
}

}  // namespace tolvmm
