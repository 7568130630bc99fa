// Fuzz target: the directory reader against minizip on arbitrary bytes, whole and from tails of several lengths.
#include <cstdint>
#include <string>

#include "builder/archive_listing.h"
#include "builder/rom_source.h"
#include "fuzz_support.h"
#include "platform/zip_directory.h"

using namespace tolvmm;

namespace {

platform::FirstMember from(const std::uint8_t* data, std::size_t size, std::size_t start) {
  return platform::first_member_size({data + start, size - start, start, size});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fds = fuzz::open_fd_count();
  const platform::FirstMember whole = from(data, size, 0);
  FUZZ_CHECK(whole.listing != platform::ZipListing::NeedBytes);
  const bool listed = whole.listing == platform::ZipListing::Listed;

  // minizip, through the callbacks the reader opens archives with, gives the same answer unless it made up bytes
  // past the end of the file.
  const std::string path = fuzz::scratch_dir() + "x.zip";
  fuzz::write_file(path, data, size);
  std::uint64_t by_minizip = 0;
  const bool minizip_listed = archive_first_member_size(path, by_minizip);
  if (!whole.past_end) {
    FUZZ_CHECK(minizip_listed == listed);
    if (listed) FUZZ_CHECK(by_minizip == whole.uncompressed_size);
  }

  // Check Size's own reading of the file gives the parser's answer.
  std::uint64_t by_file = 0;
  const ArchiveListing listing = list_first_member(path, by_file);
  FUZZ_CHECK(listing == (listed ? ArchiveListing::Listed : ArchiveListing::Unlisted));
  if (listed) FUZZ_CHECK(by_file == whole.uncompressed_size);

  // A shorter tail asks for bytes before it, or answers as the whole file does.
  const std::size_t cuts[] = {size / 2, size > 22 ? size - 22 : 0, size > 64 ? size - 64 : 0,
                              size > 0 ? static_cast<std::size_t>(data[0]) % size : 0};
  for (const std::size_t start : cuts) {
    const platform::FirstMember part = from(data, size, start);
    if (part.listing == platform::ZipListing::NeedBytes) {
      FUZZ_CHECK(part.need_from < start);
      continue;
    }
    FUZZ_CHECK(part.listing == whole.listing);
    FUZZ_CHECK(part.uncompressed_size == whole.uncompressed_size);
  }
  FUZZ_CHECK(fuzz::open_fd_count() == fds);
  return 0;
}
