// Check Size: the menu ROM's size from file lengths and archive entries, with and without padding.
#include "builder/size_estimate.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "builder/cartridge.h"
#include "builder/rom_folder.h"
#include "builder/rom_source.h"
#include "builder/menu_split.h"
#include "builder/menu_writer.h"
#include "builder/messages.h"
#include "platform/file_info.h"
#include "platform/path_rules.h"
#include "settings/program_dir.h"

namespace tolvmm {

namespace {

constexpr const char* kUnableToRead = "Unable to read files in dir -> %s <- !\r\n";
constexpr const char* kTotal = "Total Romsize = %s Mbit (%" PRIu64 " bytes)\r\n";
constexpr const char* kTotalPadded = "Total Romsize after padding = %s Mbit (%" PRIu64 " bytes)\r\n";

constexpr const char* kFits = "The menu ROM fits a cartridge of %s\r\n";
constexpr const char* kPartsFor = "%zu menu ROMs for a cartridge of %s\r\n";
constexpr const char* kPartsForSkipped =
    "%zu menu ROMs for a cartridge of %s, %zu %s too large for it left out\r\n";

constexpr std::uint64_t kMaxTotal = std::numeric_limits<std::uint64_t>::max();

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
void report_fit(const Settings& settings, const CartOptions& cart, const std::vector<PlannedPart>& parts,
                std::size_t skipped, std::uint64_t total, Reporter& reporter) {
  if (parts.size() > 1) {
    const std::string romfile = resolve_path(settings.romfile);
    for (std::size_t i = 0; i < parts.size(); ++i)
      report_part(reporter, {i + 1, parts.size(), part_path(romfile, i + 1), parts[i].games, parts[i].bytes});
    if (skipped == 0) {
      log_message(reporter, kPartsFor, parts.size(), cart_size_text(cart.size).c_str());
    } else {
      log_message(reporter, kPartsForSkipped, parts.size(), cart_size_text(cart.size).c_str(), skipped,
                  skipped == 1 ? "game" : "games");
    }
    return;
  }
  // A split leaves out what fits no part, and may go on in one ROM without it.
  const bool fits = parts.size() == 1 ? parts[0].bytes <= cart.size : total <= cart.size;
  if (!fits) {
    log_message(reporter, kTooBig);
  } else if (cart.split || cart.size != kCartridgeBytes) {
    log_message(reporter, kFits, cart_size_text(cart.size).c_str());
  }
}

bool estimate(Settings& settings, const CartOptions& cart, Reporter& reporter) {
  // Counted in 64 bits, so that a folder of any size is reported as it is.
  std::uint64_t total = 0;
  std::uint64_t length = 0;
  if (!platform::regular_file_length(resolve_path(settings.tolvane), length)) {
    const int error = errno;
    log_message(reporter, kTolvaneNotFound, settings.tolvane.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotOpenEmulator, resolve_path(settings.tolvane), error);
    return false;
  }
  total = round_up4(length);

  if (settings.usesplash) {
    if (platform::regular_file_length(resolve_path(settings.splashfile), length)) {
      total = round_up4(add(total, length));
    } else {
      const int error = errno;
      log_message(reporter, kSplashNotFound);
      report_problem(reporter, ProblemKind::Warning, kCannotOpenSplash, resolve_path(settings.splashfile), error);
    }
  }

  normalise_rompath(settings, reporter);
  // The same games as a run of the builder takes: the same folder scan, and the same length limit.
  std::vector<std::string> names;
  std::size_t left_out = 0;
  if (!collect_names(settings.rompath, names, left_out)) {
    const int error = errno;
    log_message(reporter, kUnableToRead, platform::search_pattern(settings.rompath).c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotReadFolder, settings.rompath, error);
    return false;
  }
  report_left_out(left_out, reporter);
  reporter.run_started(names.size(), left_out);
  std::size_t count = 0;
  // Without a split the plan is never asked.
  PartPlan plan(total, cart.size, settings.padsize);
  std::size_t skipped = 0;
  for (const std::string& name : names) {
    if (reporter.cancelled()) {
      log_message(reporter, kCancelled);
      return false;
    }
    reporter.game_found(name);
    if (game_length(settings.rompath, name, length, reporter)) {
      total = add(total, length + kMenuEntryHeaderSize);
      ++count;
      // Dealt as Make Rom deals the images: each rounded up to four bytes behind its header.
      if (cart.split && plan.deal(kMenuEntryHeaderSize + round_up4(length)) == PartStep::Skip) {
        report_too_large_for_cart(reporter, name, cart.size);
        ++skipped;
      }
    }
  }

  SizeReport report;
  report.games = count;
  report.total = total;
  if (count == 0) log_message(reporter, kNoRoms);
  log_message(reporter, kTotal, megabits(total).c_str(), total);
  if (settings.padsize) {
    report.padded = true;
    report.padded_total = padded_length(total);
    log_message(reporter, kTotalPadded, megabits(report.padded_total).c_str(), report.padded_total);
  }
  report.too_big = total > cart.size;
  report_fit(settings, cart, cart.split ? plan.finish() : std::vector<PlannedPart>{}, skipped, total, reporter);
  reporter.size_reported(report);
  return true;
}

}  // namespace

bool estimate_size(const Settings& settings, Reporter& reporter, const CartOptions& cart) {
  Settings run_settings = settings;
  const bool ok = estimate(run_settings, cart, reporter);
  reporter.run_ended(ok);
  return ok;
}

}  // namespace tolvmm
