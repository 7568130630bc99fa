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
#include "platform/page_memory.h"

namespace tolvmm {

// Of the image's first bytes (the header window), a source keeps the iNES header: the checks read its bytes 6 and 7,
// and nothing reads further. A copy of the whole window would cost every game read ahead 16 KiB.
inline constexpr std::size_t kHeaderKept = 16;
// A source is read in chunks of this many bytes; the first is kept for the pass that copies the image.
inline constexpr std::size_t kChunkSize = 4096;

// Buffers of at least this many bytes are taken from the system in whole pages (see allocate_pages): a run that
// reads on several threads would otherwise leave each thread's heap holding freed images for it, megabytes each.
inline constexpr std::size_t kPageBufferMin = 64u << 10;
// The address sanitizer watches the heap's blocks only: under it every buffer comes from the heap, so that a read or
// write past one is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLargeBuffersInPages = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLargeBuffersInPages = false;
#else
inline constexpr bool kLargeBuffersInPages = true;
#endif
#else
inline constexpr bool kLargeBuffersInPages = true;
#endif

// Leaves new elements uninitialised: a buffer about to be filled by a read or an inflate is not cleared first, so
// memory is taken up only by the bytes that really arrive, whatever length was claimed. Large buffers are whole
// pages of their own.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() noexcept = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (kLargeBuffersInPages && n >= kPageBufferMin / sizeof(T)) {
      if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
      void* at = platform::allocate_pages(n * sizeof(T));
      if (at == nullptr) throw std::bad_alloc();
      return static_cast<T*>(at);
    }
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* at, std::size_t n) noexcept {
    if (kLargeBuffersInPages && n >= kPageBufferMin / sizeof(T)) {
      platform::release_pages(at, n * sizeof(T));
    } else {
      std::allocator<T>::deallocate(at, n);
    }
  }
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
  std::vector<unsigned char> header;       // the first (up to) kHeaderKept bytes
  std::vector<unsigned char> first_chunk;  // the first read of (up to) 4096 bytes
  // Where the rest of the image comes from: the loose file, or the archive member held in memory.
  std::FILE* file = nullptr;
  ImageBytes member;
  std::uint64_t position = 0;  // bytes of the image handed out so far, the first chunk included
  bool is_archive = false;
};

enum class SourceResult { Opened, Skipped, Fatal };

// What a reading is about to hold, by the lengths claimed: the image, and for a deflated member the compressed bytes
// it is inflated from (0 for none). Memory still grows only with the bytes that really arrive.
struct ReadRequest {
  std::uint64_t image = 0;
  std::uint64_t packed = 0;
};

// The buffers a reading fills, each empty (size 0) with whatever room it has: a run that reads ahead hands out the
// buffers of games already written, so that memory is taken once and used again instead of for every game.
struct ReadBuffers {
  ImageBytes image;
  ImageBytes packed;
};

// How a run that reads games ahead bounds the bytes it holds; an empty one admits every game.
struct ReadAdmission {
  // Asked once the lengths are known and before the game is read or inflated; false stops the opening there:
  // everything is closed, nothing more is logged or reported, and the result is Skipped.
  std::function<bool(const ReadRequest& request, ReadBuffers& buffers)> admit;
  // The compressed bytes once inflated, handed back before the game is, so that their room goes to the games after.
  std::function<void(ImageBytes& packed)> release;
};

// Fatal failures have logged their message; a skipped name has closed all it opened, logged why (unless the archive
// could not be opened or listed at all) and reported game_skipped.
SourceResult open_source(const std::string& rompath, const std::string& name, RomSource& source, Reporter& reporter,
                         const ReadAdmission& admit = {});
// open_source with every archive read by minizip, as the reader of the tool's own (the archive's directory, its local
// header and one read of its data) leaves to minizip what it does not handle: the yardstick that reader is tested
// against.
SourceResult open_source_by_minizip(const std::string& rompath, const std::string& name, RomSource& source,
                                    Reporter& reporter, const ReadAdmission& admit = {});
// Safe to call on a source that is closed already or was never opened.
void close_source(RomSource& source);

// The next bytes of the image after the first chunk and whatever was read since; 0 at the end. Never more than the
// length measured at opening, so a file that grows meanwhile cannot spill past its entry.
std::size_t read_source(RomSource& source, unsigned char* buffer, std::size_t size);

// The checksum that keys the database: CRC-32 over everything after the first 16 bytes.
std::uint32_t crc32_after_header(const unsigned char* data, std::size_t size);

// What Check Size counts for a game, by the rules open_source skips by: the loose file's length, or the size the
// archive's directory gives for its first member. False when open_source would skip the game for it: longer than a
// cartridge, or refused by the system (both logged as open_source logs them), or an archive that opens but is none
// (silent); each such game is reported as skipped.
bool game_length(const std::string& rompath, const std::string& name, std::uint64_t& length, Reporter& reporter);

// game_length in two steps: the measuring, which says nothing and may run on any thread, and what the run is told of
// it, at the game's turn.
struct GameMeasure {
  enum class Result { Measured, Refused, Unlisted } result = Result::Refused;
  std::uint64_t length = 0;
};
GameMeasure measure_game(const std::string& rompath, const std::string& name);
bool measured_length(const std::string& name, const GameMeasure& measure, std::uint64_t& length, Reporter& reporter);

}  // namespace tolvmm
