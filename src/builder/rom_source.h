// The ROM source reader: one game, loose or the first member of a ZIP archive, ready for the passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "builder/reporter.h"

namespace tolvmm {

inline constexpr std::size_t kHeaderWindowSize = 16384;
// A source is read in chunks of this many bytes; the first is kept for the pass that copies the image.
inline constexpr std::size_t kChunkSize = 4096;

// Leaves new elements uninitialised: a buffer about to be filled by a read or an inflate is not cleared first, so
// memory is taken up only by the bytes that really arrive, whatever length was claimed.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using ImageBytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

struct RomSource {
  std::string name;        // the name as found in the ROM folder, for messages
  std::string path;        // the file opened: the loose game, or the archive
  std::uint32_t crc = 0;   // CRC-32 of the image after its 16-byte iNES header
  std::uint32_t size = 0;  // image length rounded up to a multiple of four
  std::uint64_t length = 0;  // the image's exact length
  std::vector<unsigned char> header;       // the first (up to) 16384 bytes
  std::vector<unsigned char> first_chunk;  // the first read of (up to) 4096 bytes
  // Where the rest of the image comes from: the loose file, or the archive member held in memory.
  std::FILE* file = nullptr;
  ImageBytes member;
  std::uint64_t position = 0;  // bytes of the image handed out so far, the first chunk included
  bool is_archive = false;
};

enum class SourceResult { Opened, Skipped, Fatal };

// Asked with the length a game claims once it is known and before the game is read or inflated; false stops the
// opening there: everything is closed, nothing more is logged or reported, and the result is Skipped. A run that
// reads games ahead bounds the bytes it holds with it; an empty one admits every game.
using ReadAdmission = std::function<bool(std::uint64_t length)>;

// Fatal failures have logged their message; a skipped name has closed all it opened, logged why (unless the archive
// could not be opened or listed at all) and reported game_skipped.
SourceResult open_source(const std::string& rompath, const std::string& name, RomSource& source, Reporter& reporter,
                         const ReadAdmission& admit = {});
// Safe to call on a source that is closed already or was never opened.
void close_source(RomSource& source);

// The next bytes of the image after the first chunk and whatever was read since; 0 at the end. Never more than the
// length measured at opening, so a file that grows meanwhile cannot spill past its entry.
std::size_t read_source(RomSource& source, unsigned char* buffer, std::size_t size);

// The checksum that keys the database: CRC-32 over everything after the first 16 bytes.
std::uint32_t crc32_after_header(const unsigned char* data, std::size_t size);

// The uncompressed size the archive's directory gives for its first member; false when the archive cannot be opened,
// is empty or its first member cannot be listed.
bool archive_first_member_size(const std::string& path, std::uint64_t& size);

enum class ArchiveListing { Listed, Refused, Unlisted };

// The size archive_first_member_size gives, read without minizip from the archive's end (up to 4 MiB of it, minizip
// reading any archive whose first directory entry lies further back), except where minizip would take bytes past the
// end of the file (platform::FirstMember::past_end). Refused: the system would not open the file (and said why,
// other than that it is not there); Unlisted: it opens but its first member cannot be listed.
ArchiveListing list_first_member(const std::string& path, std::uint64_t& size);

// What Check Size counts for a game, by the rules open_source skips by: the loose file's length, or the size the
// archive's directory gives for its first member. False when open_source would skip the game for it: longer than a
// cartridge, or refused by the system (both logged as open_source logs them), or an archive that opens but is none
// (silent); each such game is reported as skipped.
bool game_length(const std::string& rompath, const std::string& name, std::uint64_t& length, Reporter& reporter);

}  // namespace tolvmm
