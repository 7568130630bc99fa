// The reads of a variables list as 199-character line reads see them, taken from the file in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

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
// The next read; false at the end of the stream, or at a read error.
bool next_read(ListReader& reader, ListRead& read);

}  // namespace tolvmm
