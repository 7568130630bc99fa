// Writing the menu ROM: emulator image, splash, entries, padding, and the move of the finished file into place.
#include "builder/menu_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "builder/cartridge.h"
#include "builder/messages.h"
#include "platform/file_open.h"
#include "platform/gathered_write.h"
#include "platform/replacement_set.h"
#include "platform/writeback.h"

namespace tolvmm {

namespace {

constexpr const char* kPadding = "Padding ROM...\r\n";
constexpr const char* kReadyToFlash = "Done! %s ready to flash.\r\n";
// The last line of a ROM written whole but larger than any cartridge, after Check Size's warning.
constexpr const char* kDoneTooLarge = "Done! %s is too large to flash.\r\n";
constexpr const char* kErrorReading = "Error reading %s file\r\n";
constexpr const char* kUnableToRemove = "Unable to remove %s\r\n";
constexpr const char* kCannotRead = "cannot read";
constexpr const char* kCameShort = "the image came short of the length it had when opened";
constexpr const char* kTooLargeToFlash = "too large to flash";

constexpr std::size_t kTitleSize = 32;
static_assert(kTitleSize + 4 * sizeof(std::uint32_t) == kMenuEntryHeaderSize);
static_assert(kCopyBufferSize >= kChunkSize, "a source's first chunk is copied whole through the buffer");
static_assert(kCopyBufferSize % 4 == 0, "a copy rounded up to four bytes must still fit the buffer");

void put_u32(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
  at[2] = static_cast<unsigned char>(value >> 16);
  at[3] = static_cast<unsigned char>(value >> 24);
}

void put_i32(unsigned char* at, std::int32_t value) { put_u32(at, static_cast<std::uint32_t>(value)); }

// Closes the output and removes the temporary file; what romfile named before the run is left alone. A temporary
// file that stays is told of: it holds a part of a ROM that nothing will remove.
void discard(MenuWriter& writer, Reporter& reporter) {
  platform::stop_writeback(*writer.writeback);
  discard_output(writer.output, reporter);
}

// errno as the call that just failed left it; EIO should it have left none.
int last_error() { return errno != 0 ? errno : EIO; }

// error: the errno value of the write that failed.
bool fail_write(MenuWriter& writer, int error, Reporter& reporter) {
  log_message(reporter, kErrorWriting, writer.romfile.c_str());
  report_problem(reporter, ProblemKind::Failure, kCannotWrite, writer.output.path, error);
  discard(writer, reporter);
  return false;
}

constexpr std::uint64_t kWritebackStep = 2u << 20;

// Every two megabytes, the system is asked to start writing what it has of the file, so that the sync before the
// file replaces the earlier ROM finds most of it on the disk already. The asking is done by a thread of its own
// (platform/writeback), so steps this small cost the writing thread only a flush and a hand-over.
bool write_back_early(MenuWriter& writer, Reporter& reporter) {
  if (writer.output.direct || writer.length - writer.written_back < kWritebackStep) return true;
  if (!platform::request_writeback(*writer.writeback, writer.output.out, writer.written_back,
                                   writer.length - writer.written_back, writer.output.path))
    return fail_write(writer, last_error(), reporter);
  writer.written_back = writer.length;
  return true;
}

bool write_bytes(MenuWriter& writer, const unsigned char* data, std::size_t size, Reporter& reporter) {
  if (writer.output.out == nullptr) return false;
  if (size > 0 && std::fwrite(data, 1, size, writer.output.out) != size)
    return fail_write(writer, last_error(), reporter);
  writer.length += size;
  return write_back_early(writer, reporter);
}

constexpr std::size_t kOutputStreamBuffer = 1u << 20;

// A link at romfile is followed, and a device is written as it is: see open_replacement.
bool open_output(MenuWriter& writer, const std::string& path) {
  if (!platform::open_replacement(path, writer.output)) return false;
  // The copies still go through the one 4096-byte buffer; the stream gathers them into large writes.
  if (!writer.output.direct) {
    writer.stream_buffer.resize(kOutputStreamBuffer);
    std::setvbuf(writer.output.out, writer.stream_buffer.data(), _IOFBF, writer.stream_buffer.size());
  }
  return true;
}

// Hands what the stream holds to the system, so that a write it refuses is told at the image whose bytes did not
// fit, before that image is reported as added.
bool flush_output(MenuWriter& writer, Reporter& reporter) {
  if (writer.output.out == nullptr) return false;
  if (std::fflush(writer.output.out) != 0) return fail_write(writer, last_error(), reporter);
  return true;
}

// Copies an opened input file whole and closes it; configured names the file in a read failure message.
bool append_stream(MenuWriter& writer, std::FILE* in, const std::string& configured, const std::string& path,
                   Reporter& reporter) {
  int read_error = 0;
  const auto read = [in, &read_error](unsigned char* buffer, std::size_t size) {
    const std::size_t got = std::fread(buffer, 1, size, in);
    if (got < size && read_error == 0 && std::ferror(in)) read_error = last_error();
    return got;
  };
  const std::size_t count = read(writer.buffer.data(), writer.buffer.size());
  std::uint64_t copied = 0;
  const bool written = append_file_aligned(writer, count, read, copied, reporter);
  const bool read_failed = std::ferror(in) != 0;
  std::fclose(in);
  if (!written) return false;
  if (read_failed) {
    log_message(reporter, kErrorReading, configured.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotRead, path,
                   read_error != 0 ? read_error : EIO);
    discard(writer, reporter);
    return false;
  }
  return true;
}

// An image held whole in memory is written from there in slices of this many bytes, each with what comes before and
// after it in the file (the entry's header, the filler) in one write.
constexpr std::size_t kDirectSlice = 1u << 20;
static_assert(kDirectSlice % kCopyBufferSize == 0, "a slice ends where a copy through the buffer would end a chunk");

// The entry of a source whose image is all in source.member: header, image and filler go to the file without passing
// through the buffer or the stream's. The run is asked whether to stop once per kCopyBufferSize bytes, as often as a
// copy through the buffer asks it, each time after the slice holding those bytes is written.
bool append_member_entry(MenuWriter& writer, const std::array<unsigned char, kMenuEntryHeaderSize>& header,
                         const RomSource& source, Reporter& reporter) {
  static constexpr unsigned char kFiller[4] = {};
  const unsigned char* image = source.member.data();
  const std::size_t length = static_cast<std::size_t>(source.length);
  std::size_t at = 0;
  do {
    const std::size_t slice = std::min(length - at, kDirectSlice);
    const bool last = at + slice == length;
    const std::size_t filler = last ? ((slice + 3) & ~std::size_t{3}) - slice : 0;
    platform::ByteRange ranges[3];
    std::size_t count = 0;
    if (at == 0) ranges[count++] = {header.data(), header.size()};
    ranges[count++] = {image + at, slice};
    if (filler > 0) ranges[count++] = {kFiller, filler};
    if (!platform::write_gathered(writer.output.out, ranges, count)) return fail_write(writer, last_error(), reporter);
    writer.length += (at == 0 ? header.size() : 0) + slice + filler;
    if (!write_back_early(writer, reporter)) return false;
    for (std::size_t polled = 0; polled < slice; polled += kCopyBufferSize) {
      if (reporter.cancelled()) {
        discard(writer, reporter);
        return false;
      }
    }
    at += slice;
  } while (at < length);
  return true;
}

}  // namespace

std::array<unsigned char, kMenuEntryHeaderSize> encode_header(const MenuEntryHeader& header) {
  std::array<unsigned char, kMenuEntryHeaderSize> bytes{};
  std::memcpy(bytes.data(), header.title.data(), kTitleSize);
  put_u32(bytes.data() + 32, header.size);
  put_i32(bytes.data() + 36, header.var1);
  put_i32(bytes.data() + 40, header.var2);
  put_u32(bytes.data() + 44, header.reserved);
  return bytes;
}

std::uint64_t padded_length(std::uint64_t length) {
  std::uint64_t target = 1;
  while (target <= length) {
    // No power of two above 2^63 fits; such a length cannot occur for a real file, and is left as it is.
    if (target > std::numeric_limits<std::uint64_t>::max() / 2) return length;
    target <<= 1;
  }
  return target;
}

bool append_file_aligned(MenuWriter& writer, std::size_t count, const ChunkReader& next, std::uint64_t& copied,
                         Reporter& reporter) {
  copied = 0;
  count = std::min(count, writer.buffer.size());
  while (count > 0) {
    const std::size_t aligned = (count + 3) & ~std::size_t{3};
    std::fill(writer.buffer.begin() + static_cast<std::ptrdiff_t>(count),
              writer.buffer.begin() + static_cast<std::ptrdiff_t>(aligned), static_cast<unsigned char>(0));
    if (!write_bytes(writer, writer.buffer.data(), aligned, reporter)) return false;
    copied += count;
    if (reporter.cancelled()) {
      discard(writer, reporter);
      return false;
    }
    count = std::min(next(writer.buffer.data(), writer.buffer.size()), writer.buffer.size());
  }
  return true;
}

bool writer_start(const RunInputs& inputs, Settings& settings, MenuWriter& writer, Reporter& reporter) {
  discard(writer, reporter);
  writer.romfile = settings.romfile;
  writer.length = 0;
  writer.written_back = 0;
  // The emulator image is opened before the output is created, so that a run without one creates nothing at all;
  // a failure to create the output is still told first.
  const std::string& emulator_path = inputs.emulator;
  bool not_regular = false;
  std::FILE* emulator = platform::open_regular_file(emulator_path, not_regular);
  const int emulator_error = not_regular ? 0 : errno;
  if (!open_output(writer, inputs.output)) {
    if (emulator != nullptr) std::fclose(emulator);
    log_message(reporter, kErrorCreating, settings.romfile.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotCreate, writer.output.path, writer.output.error);
    return false;
  }
  if (emulator == nullptr) {
    log_message(reporter, kTolvaneNotFound, settings.emulator_image.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotOpenEmulator, emulator_path, emulator_error);
    discard(writer, reporter);
    return false;
  }
  if (!append_stream(writer, emulator, settings.emulator_image, emulator_path, reporter)) return false;

  if (settings.usesplash) {
    const std::string& splash_path = inputs.splash;
    std::FILE* splash = platform::open_regular_file(splash_path, not_regular);
    if (splash == nullptr) {
      const int splash_error = not_regular ? 0 : errno;
      log_message(reporter, kSplashNotFound);
      report_problem(reporter, ProblemKind::Warning, kCannotOpenSplash, splash_path, splash_error);
      change_switch(settings, &Settings::usesplash, false, reporter);
    } else if (!append_stream(writer, splash, settings.splashfile, splash_path, reporter)) {
      return false;
    }
  }
  return flush_output(writer, reporter);
}

bool writer_add_entry(MenuWriter& writer, const MenuEntryHeader& header, RomSource& source, Reporter& reporter) {
  if (writer.output.out == nullptr) return false;
  const auto bytes = encode_header(header);
  if (source.file == nullptr && source.member.size() == source.length && source.length > 0) {
    if (!append_member_entry(writer, bytes, source, reporter)) return false;
    return flush_output(writer, reporter);
  }
  if (!write_bytes(writer, bytes.data(), bytes.size(), reporter)) return false;

  const std::size_t count = std::min(source.first_chunk.size(), writer.buffer.size());
  std::copy_n(source.first_chunk.begin(), count, writer.buffer.begin());
  std::uint64_t copied = 0;
  const bool written = append_file_aligned(
      writer, count,
      [&source](unsigned char* buffer, std::size_t size) { return read_source(source, buffer, size); }, copied,
      reporter);
  if (!written) return false;
  // The entry's size leads to the next header: an image that came up short would throw every later entry off.
  if (copied != source.length) {
    log_message(reporter, kErrorReading, source.name.c_str());
    report_problem(reporter, ProblemKind::Failure, kCannotRead, source.path, kCameShort);
    discard(writer, reporter);
    return false;
  }
  return flush_output(writer, reporter);
}

namespace {

// The padding up to the next power of two, when padsize is on.
bool pad(const Settings& settings, MenuWriter& writer, Reporter& reporter) {
  if (!settings.padsize) return true;
  log_message(reporter, kPadding);
  const std::uint64_t target = padded_length(writer.length);
  writer.buffer.fill(0);
  while (writer.length < target) {
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(target - writer.length, kCopyBufferSize));
    if (!write_bytes(writer, writer.buffer.data(), step, reporter)) return false;
  }
  return true;
}

}  // namespace

void discard_output(platform::Replacement& output, Reporter& reporter) {
  // What a failed commit could not remove is left_behind already.
  if (platform::discard_replacement(output) && output.left_behind.empty()) return;
  log_message(reporter, kUnableToRemove, output.left_behind.c_str());
  reporter.report(FileLeftBehind{output.left_behind});
  output.left_behind.clear();
}

bool writer_end_part(const Settings& settings, MenuWriter& writer, Reporter& reporter) {
  if (writer.output.out == nullptr || !pad(settings, writer, reporter)) return false;
  platform::stop_writeback(*writer.writeback);
  if (!platform::park_replacement(writer.output)) return fail_write(writer, writer.output.error, reporter);
  return true;
}

bool writer_finish(const Settings& settings, MenuWriter& writer, Reporter& reporter, std::uint64_t cart_size) {
  if (writer.output.out == nullptr || !pad(settings, writer, reporter)) return false;

  // Synced to the disk before it replaces the earlier ROM, or a crash could leave neither.
  platform::stop_writeback(*writer.writeback);
  if (!platform::commit_replacement(writer.output)) return fail_write(writer, writer.output.error, reporter);

  if (writer.length > cart_size) {
    log_message(reporter, kTooBig);
    log_message(reporter, kDoneTooLarge, settings.romfile.c_str());
    // "a 32 MiB cartridge", "a cartridge of 1000000 bytes"
    const std::string cart = cart_size % (1u << 20) == 0 ? "a " + cart_size_text(cart_size) + " cartridge"
                                                         : "a cartridge of " + cart_size_text(cart_size);
    report_failure(reporter, kTooLargeToFlash, writer.output.path,
                   std::to_string(writer.length) + " bytes, more than " + cart + " holds",
                   [](const Problem& p) { return p.path + " is " + p.reason; });
    return false;
  }
  log_message(reporter, kReadyToFlash, settings.romfile.c_str());
  return true;
}

void writer_abort(MenuWriter& writer, Reporter& reporter) { discard(writer, reporter); }

}  // namespace tolvmm
