// The menu ROM writer: the output file of a Make Rom run and its format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/cartridge.h"
#include "builder/reporter.h"
#include "builder/rom_source.h"
#include "platform/file_open.h"
#include "platform/writeback.h"
#include "settings/run_inputs.h"
#include "settings/settings.h"

namespace tolvmm {

inline constexpr std::size_t kMenuEntryHeaderSize = 48;
// The writer's one buffer: every copy into the ROM goes through it, a source's first chunk whole.
inline constexpr std::size_t kCopyBufferSize = 4096;

struct MenuEntryHeader {
  std::array<char, 32> title{};  // offset 0: at most 29 characters, then zero bytes
  std::uint32_t size = 0;        // offset 32: byte length of the image that follows, a multiple of four
  std::int32_t var1 = 0;         // offset 36
  std::int32_t var2 = 0;         // offset 40
  std::uint32_t reserved = 0;    // offset 44: always 0
};

// The 48 bytes as they stand in the file, little-endian.
std::array<unsigned char, kMenuEntryHeaderSize> encode_header(const MenuEntryHeader& header);

// The output of one run: written to a temporary file beside romfile and moved over it only when finished, so a run
// that fails leaves the menu ROM of an earlier run as it was. When romfile names something that is not a regular
// file (a device such as /dev/null), it is written directly and never removed or replaced.
struct MenuWriter {
  std::string romfile;           // as configured, for messages
  platform::Replacement output;  // replaces the resolved romfile, or the file a link there leads to
  std::uint64_t length = 0;
  std::uint64_t written_back = 0;  // how much of the file the system was asked to start writing to the disk
  // The thread that asks it, stopped before output is closed (discard_output, commit, park).
  std::unique_ptr<platform::WritebackThread> writeback = std::make_unique<platform::WritebackThread>();
  std::array<unsigned char, kCopyBufferSize> buffer{};  // the one buffer every copy goes through
  // The output stream's own buffer (a stream given none keeps a small one of its own, whatever size it is told).
  // It must outlive the stream: output is closed on every path before the writer goes away.
  std::vector<char> stream_buffer;
};

// Opens the output and copies the emulator image and the splash into it. settings is the run's own copy: a missing
// splash turns its usesplash off, reported as a change.
bool writer_start(const RunInputs& inputs, Settings& settings, MenuWriter& writer, Reporter& reporter);
// False after a failure it has logged; the output is then discarded already (writer_abort is still safe to call).
bool writer_add_entry(MenuWriter& writer, const MenuEntryHeader& header, RomSource& source, Reporter& reporter);
// Pads, closes and moves the file into place, then logs "Done!"; false (output discarded) when that fails. Also false,
// with the file in place, when it is larger than the cartridge (cart_size bytes): it is then not ready to flash.
bool writer_finish(const Settings& settings, MenuWriter& writer, Reporter& reporter,
                   std::uint64_t cart_size = kCartridgeBytes);
// One part of a split set finished: padded and synced, its output parked (platform/replacement_set) to be moved into
// place with the others; false (output discarded) when that fails. The writer may then start the next part.
bool writer_end_part(const Settings& settings, MenuWriter& writer, Reporter& reporter);
// Closes and removes a new file; one that cannot be removed is logged ("Unable to remove ...") and reported as left
// behind.
void discard_output(platform::Replacement& output, Reporter& reporter);
// Closes and removes what this run wrote; safe to call at any point, and more than once. A temporary file that cannot
// be removed is logged ("Unable to remove ...") and reported as left behind, as on every failure that discards it.
void writer_abort(MenuWriter& writer, Reporter& reporter);

// The smallest power of two strictly greater than length (an empty file becomes one byte).
std::uint64_t padded_length(std::uint64_t length);

// Fills buffer with up to size more bytes of the file being copied; 0 at its end.
using ChunkReader = std::function<std::size_t(unsigned char* buffer, std::size_t size)>;

// The copy loop of the emulator image, the splash and the games: the first count bytes of writer.buffer are the chunk
// in hand; each chunk is written rounded up to a multiple of four with zero filler bytes, then next() fills the buffer
// again, until it gives nothing. copied receives the bytes taken from the file (without filler). False when a write
// failed (logged, output discarded) or the reporter asked to stop (output discarded, nothing logged: the run says why).
bool append_file_aligned(MenuWriter& writer, std::size_t count, const ChunkReader& next, std::uint64_t& copied,
                         Reporter& reporter);

}  // namespace tolvmm
