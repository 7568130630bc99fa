// The reads of a variables list as 199-character line reads see them, taken from the file in large blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvmm {

// One read takes at most this many characters, up to and including a line feed: a longer line is seen as several.
constexpr std::size_t kListReadMax = 199;
constexpr std::size_t kListBlockSize = std::size_t{1} << 17;

// One read: its bytes as they are in the file, and the text, which a NUL byte ends (the rest of the read is passed
// over as a zero-terminated line would be). The bytes stay in place until the next read.
struct ListRead {
  std::uint64_t at = 0;  // where the read starts in the stream
  const char* bytes = nullptr;
  std::size_t size = 0;    // bytes, line feed included
  std::size_t length = 0;  // the text: up to the first NUL, or all of bytes
};

// Where reads at positions come from: by default the list's file (platform::read_at), in tests anything. read_at
// reads up to size bytes from at on and returns how many: fewer only at the end or at a read error, which sets failed.
// It is called from several threads at once.
struct ListSource {
  std::size_t (*read_at)(const void* context, char* buffer, std::size_t size, std::uint64_t at, bool& failed) = nullptr;
  const void* context = nullptr;
  std::uint64_t size = 0;  // the length of the file
};

// Reads a stream from its top, or a slice of a source. Gives the very reads that fgets into a 200-byte buffer gives, the last line without
// a line end included; a read error ends the reads where fgets would: the read it breaks off is not given.
struct ListReader {
  std::FILE* file = nullptr;
  const ListSource* source = nullptr;  // reads at positions instead, up to slice_end
  std::uint64_t slice_end = 0;
  std::size_t block_size = kListBlockSize;  // the bytes asked of the stream at once (at least 1)
  std::vector<char> buffer;
  std::uint64_t buffer_at = 0;  // where buffer starts in the stream
  std::size_t at = 0;   // the next read starts here in buffer
  std::size_t end = 0;  // the bytes held end here
  bool drained = false;  // the stream has given all it will: its end, or an error
  bool failed = false;   // an error
  // The first NUL byte at or after at in the bytes held (end when there is none), once looked for: a buffer with no NUL
  // is looked through once, not once for every read.
  bool nul_known = false;
  std::size_t nul = 0;
};

// Rewinds the stream and starts the reads at its top, or at the position at where a read started before (at most
// what a long holds). False when the stream cannot be moved there.
bool start_reads(ListReader& reader, std::FILE* file, std::size_t block_size, std::uint64_t at = 0);
// Starts the reads of the slice of source from from (where a read starts) to to, which must be where a read starts too,
// or UINT64_MAX: the end of the source, as the stream's end is.
void start_slice_reads(ListReader& reader, const ListSource& source, std::size_t block_size, std::uint64_t from,
                       std::uint64_t to);
// next_read for every case: the bytes held refilled, the last line, a read error.
bool next_read_refilling(ListReader& reader, ListRead& read);

// The length of the read that starts at bytes, a whole window of kListReadMax bytes being held: up to and including
// its first line feed, or the whole window. Bytes up to limit may be looked at (and are, 16 at a time, where the
// machine can), none past it.
inline std::size_t read_size_in_window(const char* bytes, const char* limit) {
#if defined(__SSE2__)
  if (limit - bytes >= static_cast<std::ptrdiff_t>((kListReadMax + 15) / 16 * 16)) {
    const __m128i feed = _mm_set1_epi8('\n');
    for (std::size_t i = 0; i < kListReadMax; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed)));
      if (kListReadMax - i < 16) mask &= (1u << (kListReadMax - i)) - 1u;
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask)) + 1;
    }
    return kListReadMax;
  }
#endif
  (void)limit;
  const void* feed = std::memchr(bytes, '\n', kListReadMax);
  return feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - bytes) + 1 : kListReadMax;
}

// The next read; false at the end of the stream, or at a read error. Inline for what a list of millions of lines
// mostly meets, a whole window held and where its NUL bytes lie known; the rest is next_read_refilling's.
inline bool next_read(ListReader& reader, ListRead& read) {
  if (reader.end - reader.at < kListReadMax || !reader.nul_known || reader.nul < reader.at)
    return next_read_refilling(reader, read);
  const char* bytes = reader.buffer.data() + reader.at;
  const std::size_t size = read_size_in_window(bytes, reader.buffer.data() + reader.buffer.size());
  read.at = reader.buffer_at + reader.at;
  read.bytes = bytes;
  read.size = size;
  read.length = std::min(reader.nul - reader.at, size);
  reader.at += size;
  return true;
}

#if defined(__SSE2__)
// A bit for each line feed among the 64 bytes at bytes.
inline std::uint64_t feeds_in_64(const char* bytes) {
  const __m128i feed = _mm_set1_epi8('\n');
  std::uint64_t feeds = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    feeds |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed)))} << (16 * i);
  }
  return feeds;
}
#endif

// The read at start in the buffer, of size bytes, given and passed.
inline bool give_read(ListReader& reader, ListRead& read, std::size_t start, std::size_t size) {
  const char* bytes = reader.buffer.data() + start;
  const void* nul = std::memchr(bytes, '\0', size);
  read.at = reader.buffer_at + start;
  read.bytes = bytes;
  read.size = size;
  read.length = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : size;
  reader.at = start + size;
  return true;
}

// next_read for a caller that wants few of the reads: those whose first bytes maybe_wanted(bytes) rules out (false)
// are passed over, 64 bytes of line feeds at a time, without being given. maybe_wanted is handed a whole window of
// kListReadMax bytes held; it must say true for every read the caller could want, and may say true for others. Near
// the end of the bytes held, and where line feeds cannot be looked for 16 at a time, every read is given, as next_read
// gives it: the caller still looks at each read it gets.
template <class MaybeWanted>
bool next_read_where(ListReader& reader, ListRead& read, MaybeWanted&& maybe_wanted) {
#if defined(__SSE2__)
  const char* const data = reader.buffer.data();
  std::size_t start = reader.at;  // where the next read starts
  for (std::size_t block = start; block + 64 + kListReadMax <= reader.end; block += 64) {
    // Every line feed before block is behind start; start is at most 64 bytes past block.
    for (std::uint64_t feeds = feeds_in_64(data + block); feeds != 0; feeds &= feeds - 1) {
      const std::size_t feed = block + static_cast<std::size_t>(__builtin_ctzll(feeds));
      for (; feed + 1 - start > kListReadMax; start += kListReadMax)
        if (maybe_wanted(data + start)) return give_read(reader, read, start, kListReadMax);
      if (maybe_wanted(data + start)) return give_read(reader, read, start, feed + 1 - start);
      start = feed + 1;
    }
    // A line with no line feed in its first kListReadMax bytes is read as whole windows.
    for (; block + 64 - start >= kListReadMax; start += kListReadMax)
      if (maybe_wanted(data + start)) return give_read(reader, read, start, kListReadMax);
  }
  reader.at = start;
#else
  (void)maybe_wanted;
#endif
  return next_read(reader, read);
}

}  // namespace tolvmm
