// An archive's first member listed from one read of the archive's end, with minizip where that does not reach.
#include "builder/archive_listing.h"

#include <cerrno>

#include "builder/archive_reader.h"
#include "platform/file_tail.h"
#include "platform/zip_directory.h"

namespace tolvmm {

namespace {

// The end record is looked for in the last 65535 bytes; a directory of a few members lies there too.
constexpr std::uint64_t kDirectoryTail = 64u << 10;
// The most of an archive's end that is read to find its first directory entry without minizip.
constexpr std::uint64_t kLongestTail = 4u << 20;

ArchiveListing minizip_first_member(const std::string& path, std::uint64_t& size) {
  unzFile zip = nullptr;
  const ZipOpen opened = open_zip(path, zip);
  if (opened == ZipOpen::Refused) return ArchiveListing::Refused;
  unz_file_info64 info{};
  const bool listed = opened == ZipOpen::Opened && first_member_info(zip, info);
  if (opened == ZipOpen::Opened) unzClose(zip);
  if (listed) size = info.uncompressed_size;
  return listed ? ArchiveListing::Listed : ArchiveListing::Unlisted;
}

}  // namespace

bool archive_first_member_size(const std::string& path, std::uint64_t& size) {
  return minizip_first_member(path, size) == ArchiveListing::Listed;
}

ArchiveListing list_first_member(const std::string& path, std::uint64_t& size) {
  int open_error = 0;
  platform::FileTail tail;
  std::uint64_t want = kDirectoryTail;
  for (;;) {
    const platform::TailRead read = platform::read_regular_file_tail(path, want, tail, open_error);
    if (read == platform::TailRead::NotOpened) {
      return open_error != ENOENT ? ArchiveListing::Refused : ArchiveListing::Unlisted;
    }
    // A file whose length cannot be taken is no archive (as minizip finds through zip_tail_io).
    if (read == platform::TailRead::NoLength) return ArchiveListing::Unlisted;
    const platform::FirstMember first =
        platform::first_member_size({tail.bytes.get(), tail.length, tail.start, tail.size});
    if (first.listing == platform::ZipListing::Listed) size = first.uncompressed_size;
    if (first.listing != platform::ZipListing::NeedBytes) {
      return first.listing == platform::ZipListing::Listed ? ArchiveListing::Listed : ArchiveListing::Unlisted;
    }
    // The directory starts before the tail (an archive of many members): the tail is read again from there. A tail
    // that came up short, or a directory further back than kLongestTail, is left to minizip.
    if (first.need_from >= tail.start || tail.size - first.need_from > kLongestTail) break;
    want = tail.size - first.need_from;
  }
  return minizip_first_member(path, size);
}

}  // namespace tolvmm
