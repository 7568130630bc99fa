// A ZIP archive's first member found straight in its file: one read of the tail, the local header, the data.
#include "platform/zip_member.h"

#include <algorithm>
#include <cstring>

#include "platform/file_tail.h"

namespace tolvmm::platform {
namespace {

// As far back as the end record may lie, with its own bytes; a directory of a few entries lies there too.
constexpr std::uint64_t kTail = 64u << 10;
constexpr std::uint32_t kMethodStored = 0;

bool locate(ZipMember& member) {
  FileTail tail;
  if (!read_open_file_tail(member.file, kTail, tail)) return false;
  const FirstMember first = first_member_size({tail.bytes.get(), tail.length, tail.start, tail.size});
  if (first.listing != ZipListing::Listed || first.past_end || !first.entry.plain) return false;
  member.entry = first.entry;
  const FirstEntry& e = member.entry;
  const std::uint64_t header_at = e.local_header_at;
  if (header_at > tail.size || tail.size - header_at < kLocalHeaderSize) return false;
  unsigned char header[kLocalHeaderSize];
  if (header_at >= tail.start && header_at + kLocalHeaderSize <= tail.start + tail.length) {
    std::memcpy(header, tail.bytes.get() + (header_at - tail.start), kLocalHeaderSize);
  } else {
    bool failed = false;
    if (read_once(member.file.handle, header, kLocalHeaderSize, header_at, failed) != kLocalHeaderSize) return false;
  }
  if (!member_data_at(header, e, member.data_at)) return false;
  // A stored member is read at its claimed length, which its stored bytes must hold.
  const std::uint64_t needed = e.method == kMethodStored ? e.uncompressed_size : e.compressed_size;
  if (e.method == kMethodStored && e.compressed_size < e.uncompressed_size) return false;
  return member.data_at <= tail.size && tail.size - member.data_at >= needed;
}

}  // namespace

bool locate_first_member(const std::string& path, ZipMember& member) {
  close_member(member);
  if (open_regular(path, member.file) != RegularOpen::Opened) return false;
  if (locate(member)) return true;
  close_member(member);
  return false;
}

std::size_t read_member_data(const ZipMember& member, unsigned char* into, std::size_t size, bool& failed) {
  return read_at(member.file.handle, into, size, member.data_at, failed);
}

void close_member(ZipMember& member) {
  close_regular(member.file);
  member = ZipMember{};
}

}  // namespace tolvmm::platform
