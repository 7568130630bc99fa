// A loose game read whole, within the cartridge's length, into memory that the checksum and the copy both use.
#include "builder/loose_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "builder/cartridge.h"
#include "builder/messages.h"
#include "builder/source_reading.h"
#include "platform/regular_file.h"

namespace tolvmm {

namespace {

constexpr const char* kErrorOpening = "Error opening %s file, exiting\r\n";
constexpr const char* kCannotOpenGame = "cannot open game";

// Reads the whole file once, and closes it: one byte past the cartridge's length at most, which shows a game too
// long for it. A file as long as the system said takes one read.
SourceResult read_whole(platform::RegularFile& file, std::uint64_t known, RomSource& source, Reporter& reporter) {
  bool read_failed = false;
  std::uint64_t total = 0;
  // The first read asks for one byte more than the system gave, which shows a file that has grown since; only such
  // a file, or one of unknown length, is read on in larger steps.
  std::uint64_t step = std::min<std::uint64_t>(known, kCartridgeBytes) + 1;
  try {
    while (total <= kCartridgeBytes) {
      step = std::min(step, kCartridgeBytes + 1 - total);
      // Grown to what the next read needs and no more: the room a buffer holds is what it was admitted with.
      if (total + step > source.member.capacity()) source.member.reserve(static_cast<std::size_t>(total + step));
      source.member.resize(static_cast<std::size_t>(total + step));
      const std::size_t got =
          platform::read_once(file.handle, source.member.data() + total, static_cast<std::size_t>(step), total,
                              read_failed);
      total += got;
      if (got < step || read_failed) break;
      step = kMemberReadStep;
    }
  } catch (const std::bad_alloc&) {
    platform::close_regular(file);
    log_message(reporter, kNotEnoughMemory);
    skipped(source.name, SkipReason::OutOfMemory, reporter);
    close_source(source);
    return SourceResult::Skipped;
  }
  source.member.resize(static_cast<std::size_t>(total));
  platform::close_regular(file);
  if (read_failed) return skip_unreadable(source, reporter);
  if (total > kCartridgeBytes) return skip_too_large(source, reporter);
  return SourceResult::Opened;
}

}  // namespace

// A loose game is read once, whole: the checksum and the copy into the menu ROM both take it from memory.
SourceResult open_loose(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit) {
  // The folder scan passed over FIFOs and devices; one that has taken the name since is skipped, never waited on.
  platform::RegularFile file;
  const platform::RegularOpen opened = platform::open_regular(path, file);
  if (opened != platform::RegularOpen::Opened) {
    if (opened == platform::RegularOpen::NotRegular) return skip_unreadable(source, reporter);
    const int error = errno;
    log_message(reporter, kErrorOpening, source.name.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotOpenGame, path, error);
    return SourceResult::Fatal;
  }
  // Judged by the length the system gives before a byte is read; the reading stops at the limit as well, for a file
  // that grows meanwhile.
  const std::uint64_t known = file.length;
  if (known > kCartridgeBytes) {
    platform::close_regular(file);
    return skip_too_large(source, reporter);
  }
  // The reading holds one byte more than the length, which shows a file that has grown since.
  if (admit.admit) {
    ReadBuffers buffers;
    if (!admit.admit(ReadRequest{known + 1, 0}, buffers)) {
      platform::close_regular(file);
      return refused(source);
    }
    source.member = std::move(buffers.image);
  }
  const SourceResult read = read_whole(file, known, source, reporter);
  if (read != SourceResult::Opened) return read;
  source.crc = crc32_after_header(source.member.data(), source.member.size());
  serve_member(source);
  return SourceResult::Opened;
}

}  // namespace tolvmm
