// A loose game read whole, within the cartridge's length, into memory that the checksum and the copy both use.
#include "builder/loose_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "builder/cartridge.h"
#include "builder/messages.h"
#include "builder/source_reading.h"
#include "platform/file_info.h"
#include "platform/file_open.h"

namespace tolvmm {

namespace {

constexpr const char* kErrorOpening = "Error opening %s file, exiting\r\n";
constexpr const char* kCannotOpenGame = "cannot open game";

// Reads the whole file once, and closes it: one byte past the cartridge's length at most, which shows a game too
// long for it.
SourceResult read_whole(std::FILE* file, std::uint64_t known, RomSource& source, Reporter& reporter) {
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
      const std::size_t got = std::fread(source.member.data() + total, 1, static_cast<std::size_t>(step), file);
      total += got;
      if (got < step) break;
      step = kMemberReadStep;
    }
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    log_message(reporter, kNotEnoughMemory);
    skipped(source.name, SkipReason::OutOfMemory, reporter);
    close_source(source);
    return SourceResult::Skipped;
  }
  source.member.resize(static_cast<std::size_t>(total));
  const bool read_failed = std::ferror(file) != 0;
  std::fclose(file);
  if (read_failed) return skip_unreadable(source, reporter);
  if (total > kCartridgeBytes) return skip_too_large(source, reporter);
  return SourceResult::Opened;
}

}  // namespace

// A loose game is read once, whole: the checksum and the copy into the menu ROM both take it from memory.
SourceResult open_loose(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit) {
  // The folder scan passed over FIFOs and devices; one that has taken the name since is skipped, never waited on.
  bool not_regular = false;
  std::FILE* file = platform::open_regular_file(path, not_regular);
  if (file == nullptr) {
    if (not_regular) return skip_unreadable(source, reporter);
    const int error = errno;
    log_message(reporter, kErrorOpening, source.name.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotOpenGame, path, error);
    return SourceResult::Fatal;
  }
  // Judged by the length the system gives before a byte is read; the reading stops at the limit as well, for a file
  // that grows meanwhile or whose length is not known.
  std::uint64_t known = 0;
  const bool has_length = platform::open_file_length(file, known);
  if (has_length && known > kCartridgeBytes) {
    std::fclose(file);
    return skip_too_large(source, reporter);
  }
  // A length the system does not give is taken as the most a game may have; the reading holds one byte more, which
  // shows a file that has grown since.
  if (admit.admit) {
    ReadBuffers buffers;
    if (!admit.admit(ReadRequest{(has_length ? known : kCartridgeBytes) + 1, 0}, buffers)) {
      std::fclose(file);
      return refused(source);
    }
    source.member = std::move(buffers.image);
  }
  const SourceResult read = read_whole(file, has_length ? known : 0, source, reporter);
  if (read != SourceResult::Opened) return read;
  source.crc = crc32_after_header(source.member.data(), source.member.size());
  serve_member(source);
  return SourceResult::Opened;
}

}  // namespace tolvmm
