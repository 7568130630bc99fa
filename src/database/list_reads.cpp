// The reads of a variables list: block reads of the stream, cut into the pieces that 199-character line reads give.
#include "database/list_reads.h"

#include <algorithm>
#include <cstring>

namespace tolvmm {

namespace {

// Keeps the bytes not yet read (fewer than one whole read) and appends the next block after them.
void refill(ListReader& reader) {
  const std::size_t kept = reader.end - reader.at;
  reader.nul_known = false;
  reader.buffer_at += reader.at;
  std::memmove(reader.buffer.data(), reader.buffer.data() + reader.at, kept);
  reader.at = 0;
  if (reader.source != nullptr) {
    const std::uint64_t from = reader.buffer_at + kept;
    const std::size_t asked = static_cast<std::size_t>(
        std::min<std::uint64_t>(reader.block_size, reader.slice_end > from ? reader.slice_end - from : 0));
    bool failed = false;
    const std::size_t got = asked == 0 ? 0
                                       : reader.source->read_at(reader.source->context, reader.buffer.data() + kept,
                                                                asked, from, failed);
    reader.end = kept + got;
    reader.drained = got < asked || from + got >= reader.slice_end;
    reader.failed = failed;
    return;
  }
  const std::size_t got = std::fread(reader.buffer.data() + kept, 1, reader.block_size, reader.file);
  reader.end = kept + got;
  if (got < reader.block_size) {
    reader.drained = true;
    reader.failed = std::ferror(reader.file) != 0;
  }
}

void start_buffer(ListReader& reader, std::size_t block_size, std::uint64_t at) {
  reader.block_size = std::max<std::size_t>(block_size, 1);
  // Room for a block after the bytes of a read that the previous block broke off.
  reader.buffer.resize(reader.block_size + kListReadMax - 1);
  reader.buffer_at = at;
  reader.at = reader.end = 0;
  reader.drained = reader.failed = false;
  reader.nul_known = false;
}

// Where the text of the read of size bytes at reader.at ends: at the first NUL in it, or after all of it.
std::size_t text_length(ListReader& reader, std::size_t size) {
  if (!reader.nul_known || reader.nul < reader.at) {
    const void* nul = std::memchr(reader.buffer.data() + reader.at, '\0', reader.end - reader.at);
    reader.nul = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - reader.buffer.data())
                                : reader.end;
    reader.nul_known = true;
  }
  return std::min(reader.nul - reader.at, size);
}

}  // namespace

bool start_reads(ListReader& reader, std::FILE* file, std::size_t block_size, std::uint64_t at) {
  reader.file = file;
  reader.source = nullptr;
  start_buffer(reader, block_size, at);
  std::rewind(file);
  return at == 0 || std::fseek(file, static_cast<long>(at), SEEK_SET) == 0;
}

void start_slice_reads(ListReader& reader, const ListSource& source, std::size_t block_size, std::uint64_t from,
                       std::uint64_t to) {
  reader.file = nullptr;
  reader.source = &source;
  reader.slice_end = to;
  start_buffer(reader, block_size, from);
}

bool next_read_refilling(ListReader& reader, ListRead& read) {
  for (;;) {
    const char* bytes = reader.buffer.data() + reader.at;
    const std::size_t held = reader.end - reader.at;
    const std::size_t window = std::min(held, kListReadMax);
    std::size_t size = 0;
    if (const void* feed = std::memchr(bytes, '\n', window); feed != nullptr) {
      size = static_cast<std::size_t>(static_cast<const char*>(feed) - bytes) + 1;
    } else if (window == kListReadMax) {
      size = kListReadMax;
    } else if (!reader.drained) {
      refill(reader);
      continue;
    } else if (held == 0 || reader.failed) {
      // fgets gives nothing for a read that an error broke off, even when it got some of its bytes.
      return false;
    } else {
      size = held;  // the last line, without a line end
    }
    read.at = reader.buffer_at + reader.at;
    read.bytes = bytes;
    read.size = size;
    read.length = text_length(reader, size);
    reader.at += size;
    return true;
  }
}

}  // namespace tolvmm
