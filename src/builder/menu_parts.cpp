// A split Make Rom: parts finished and parked as the games are dealt, then checked, committed together and logged.
#include "builder/menu_parts.h"

#include <cerrno>
#include <cinttypes>
#include <utility>

#include "builder/messages.h"
#include "builder/same_file.h"
#include "platform/file_identity.h"
#include "platform/file_info.h"
#include "platform/replacement_set.h"

namespace tolvmm {

namespace {

constexpr const char* kDoneParts = "Done! %" PRIu64 " menu ROMs ready to flash.\r\n";
constexpr const char* kDonePartsSkipped =
    "Done! %" PRIu64 " menu ROMs ready to flash, %" PRIu64 " %s too large for a cartridge of %s left out.\r\n";

// Something that is not a regular file at a part's name (a folder, a device) cannot be replaced by it.
bool replaceable(const std::string& path) {
  // A free name can be taken, so nothing to identify means yes. Something there passes as a
  // regular file, or when asking for its length left an error in errno; only a length refused with
  // errno at zero counts as a thing that cannot be replaced.
  platform::FileIdentity id;
  if (!platform::file_identity(path, id)) return true;
  std::uint64_t length = 0;
  return platform::regular_file_length(path, length) || errno != 0;
}

}  // namespace

std::vector<RoleFile> menu_rom_inputs(const Run& run) {
  std::vector<RoleFile> inputs = make_rom_inputs(run.inputs, run.settings, &run.listing);
  if (run.games != nullptr) inputs.push_back(RoleFile{"the games file", run.games_path});
  return inputs;
}

std::string MenuParts::configured_name(const Run& run, std::size_t index) {
  return part_path(run.settings.romfile, index);
}

// The writer pads and parks the part first, so the length noted here includes the padding.
// bytes_of_, games_of_ and done_ grow together: index i in each is part i + 1.
bool MenuParts::end_part(Run& run, MenuWriter& writer) {
  if (!writer_end_part(run.settings, writer, run.reporter)) return false;
  // Taken from the first part only, while the writer still holds the path romfile leads to;
  // before_entry gives later outputs the path of their own part.
  if (done_.empty()) romfile_path_ = writer.output.path;
  finished_bytes_ += writer.length;
  bytes_of_.push_back(writer.length);
  games_of_.push_back(games_);
  done_.push_back(std::move(writer.output));
  // The writer must hold nothing of the parked part, because writer_start begins by discarding
  // whatever output it finds there.
  writer.output = platform::Replacement{};
  games_ = 0;
  return true;
}

PartStep MenuParts::before_entry(Run& run, MenuWriter& writer, const std::string& name, std::uint32_t size, bool& ok) {
  ok = true;
  if (writer.output.direct) return PartStep::Add;
  const PartStep step =
      next_part_step(base_, writer.length, kMenuEntryHeaderSize + std::uint64_t{size}, run.cart.size,
                     run.settings.padsize);
  if (step == PartStep::Skip) {
    report_too_large_for_cart(run.reporter, name, run.cart.size);
    ++skipped_;
  } else if (step == PartStep::NewPart) {
    // Starting the writer anew puts emulator image and splash at the head of this part too. It
    // also sets the writer's names back to romfile's, so the part's name and path can only be
    // given afterwards. With one part finished, done_.size() + 1 makes this part 2.
    ok = end_part(run, writer) && writer_start(run.inputs, run.settings, writer, run.reporter);
    // Its failures from here on are told by the part's name.
    writer.romfile = configured_name(run, done_.size() + 1);
    if (ok) writer.output.path = part_path(romfile_path_, done_.size() + 1);
  }
  return step;
}

bool MenuParts::finish(Run& run, MenuWriter& writer) {
  if (!end_part(run, writer)) return false;
  const std::size_t count = done_.size();
  // A part may be no input and nothing that cannot be replaced, by whatever name or link it is reached.
  const auto inputs = menu_rom_inputs(run);
  // Every part is checked before the first is moved, so a refusal here leaves no part of the set
  // in place.
  for (std::size_t i = 0; i < count; ++i) {
    // The first part was opened under romfile's own path, as no split was known of then; here it
    // becomes part 1.
    done_[i].path = part_path(romfile_path_, i + 1);
    const std::string name = configured_name(run, i + 1);
    if (const char* role = same_file_role(done_[i].path, inputs)) {
      refuse_output(run.reporter, name, done_[i].path, role);
      abort(run.reporter);
      return false;
    }
    if (!replaceable(done_[i].path)) {
      log_message(run.reporter, kErrorCreating, name.c_str());
      report_problem(run.reporter, ProblemKind::Failure, kCannotCreate, done_[i].path, 0);
      abort(run.reporter);
      return false;
    }
  }

  std::size_t committed = 0;
  std::size_t failed = 0;
  int error = 0;
  const bool ok = platform::commit_replacements(done_, committed, failed, error);
  if (!ok) {
    // failed counts from zero, part names from one: failed = 2 is told as part 3.
    log_message(run.reporter, kErrorWriting, configured_name(run, failed + 1).c_str());
    report_problem(run.reporter, ProblemKind::Failure, kCannotWrite, part_path(romfile_path_, failed + 1), error);
  }
  // Parts already in place are told of even when a later one failed, so the log shows what was
  // replaced.
  for (std::size_t i = 0; i < committed; ++i)
    report_part(run.reporter, {i + 1, count, part_path(romfile_path_, i + 1), games_of_[i], bytes_of_[i]});
  if (!ok) {
    abort(run.reporter);
    return false;
  }
  report_earlier_parts(run.reporter, earlier_parts(romfile_path_, count));
  if (skipped_ == 0) {
    log_message(run.reporter, kDoneParts, static_cast<std::uint64_t>(count));
  } else {
    log_message(run.reporter, kDonePartsSkipped, static_cast<std::uint64_t>(count),
                static_cast<std::uint64_t>(skipped_), skipped_ == 1 ? "game" : "games",
                cart_size_text(run.cart.size).c_str());
  }
  // With the list empty, a later abort has nothing to discard.
  done_.clear();
  return true;
}

// Clearing the list makes a second call do nothing.
void MenuParts::abort(Reporter& reporter) {
  for (platform::Replacement& part : done_) discard_output(part, reporter);
  done_.clear();
}

}  // namespace tolvmm
