// A text in memory as a list is read: a stdio stream over it (glibc) that counts the bytes it hands out, and
// positioned reads of it; both can fail from a position on.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/list_reads.h"

namespace fixtures {

struct TextStream {
  std::string text;
  std::size_t fail_at = SIZE_MAX;  // a read from here on fails with EIO: what a bad sector mid-file gives
  std::size_t at = 0;
  std::size_t bytes_read = 0;
};

#ifdef __GLIBC__
inline ssize_t read_text_stream(void* cookie, char* buffer, std::size_t size) {
  auto& s = *static_cast<TextStream*>(cookie);
  if (s.at >= s.fail_at) {
    errno = EIO;
    return -1;
  }
  const std::size_t n = std::min({size, s.text.size() - s.at, s.fail_at - s.at});
  std::memcpy(buffer, s.text.data() + s.at, n);
  s.at += n;
  s.bytes_read += n;
  return static_cast<ssize_t>(n);
}

inline int seek_text_stream(void* cookie, off64_t* offset, int whence) {
  auto& s = *static_cast<TextStream*>(cookie);
  const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(s.at)
                                                                   : static_cast<off64_t>(s.text.size());
  if (base + *offset < 0 || base + *offset > static_cast<off64_t>(s.text.size())) return -1;
  s.at = static_cast<std::size_t>(base + *offset);
  *offset = static_cast<off64_t>(s.at);
  return 0;
}

#endif

// Positioned reads of the same text that fail as the stream does, from fail_at on (at the end of the text too), for a
// list's slices. They change nothing, so that several threads may make them at once.
inline std::size_t read_text_at(const void* context, char* buffer, std::size_t size, std::uint64_t at, bool& failed) {
  const auto& s = *static_cast<const TextStream*>(context);
  const std::size_t end = std::min(s.text.size(), s.fail_at);
  const std::size_t n = at < end ? std::min<std::size_t>(size, end - static_cast<std::size_t>(at)) : 0;
  if (n > 0) std::memcpy(buffer, s.text.data() + at, n);
  if (n < size && at + n >= s.fail_at) failed = true;
  return n;
}

inline tolvmm::ListSource text_source(const TextStream& stream) {
  return {read_text_at, &stream, stream.text.size()};
}

#ifdef __GLIBC__
// Opens a read-only stream over stream, which must outlive it.
inline std::FILE* open_text_stream(TextStream& stream) {
  cookie_io_functions_t io{read_text_stream, nullptr, seek_text_stream, nullptr};
  return ::fopencookie(&stream, "rb", io);
}

#endif

}  // namespace fixtures
