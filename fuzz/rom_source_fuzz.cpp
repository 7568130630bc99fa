// Fuzz target: the ROM source reader on arbitrary bytes, once as a loose .nes and once as a .zip archive.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/archive_listing.h"
#include "builder/rom_source.h"
#include "fuzz_support.h"

using namespace tolvmm;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kInesHeaderSize = 16;

std::uint32_t rounded(std::uint64_t length) { return static_cast<std::uint32_t>((length + 3) & ~std::uint64_t{3}); }

// zlib's CRC-32 of everything after the first 16 bytes: the reader's checksum, worked out another way.
std::uint32_t crc_after_header(const Bytes& image) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  if (image.size() > kInesHeaderSize)
    crc = ::crc32(crc, image.data() + kInesHeaderSize, static_cast<uInt>(image.size() - kInesHeaderSize));
  return static_cast<std::uint32_t>(crc);
}

// The whole image as the writer copies it: the first chunk, then everything read_source hands out.
Bytes drain(RomSource& source) {
  Bytes all = source.first_chunk;
  unsigned char buffer[kChunkSize];
  std::size_t n;
  while ((n = read_source(source, buffer, sizeof buffer)) > 0) {
    FUZZ_CHECK(n <= sizeof buffer);
    all.insert(all.end(), buffer, buffer + n);
  }
  return all;
}

// What holds for every opened source, whatever it came from.
void check_opened(RomSource& source) {
  FUZZ_CHECK(source.size == rounded(source.length));
  FUZZ_CHECK(source.header.size() == std::min<std::uint64_t>(source.length, kHeaderKept));
  FUZZ_CHECK(source.first_chunk.size() == std::min<std::uint64_t>(source.length, kChunkSize));
  FUZZ_CHECK(std::equal(source.header.begin(), source.header.end(), source.first_chunk.begin()));
  const Bytes image = drain(source);
  FUZZ_CHECK(image.size() == source.length);
  FUZZ_CHECK(std::equal(source.header.begin(), source.header.end(), image.begin()));
  FUZZ_CHECK(source.crc == crc_after_header(image));
  FUZZ_CHECK(source.crc == crc32_after_header(image.data(), image.size()));
  // At its end the source stays at its end.
  unsigned char byte = 0;
  FUZZ_CHECK(read_source(source, &byte, 1) == 0);
}

void check_closed(const RomSource& source) {
  FUZZ_CHECK(source.file == nullptr);
  FUZZ_CHECK(source.member.empty());
}

void loose(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file(fuzz::scratch_dir() + "x.nes", data, size);
  RomSource source;
  fuzz::QuietReporter reporter;
  FUZZ_CHECK(open_source(fuzz::scratch_dir(), "x.nes", source, reporter) == SourceResult::Opened);
  FUZZ_CHECK(source.length == size);
  check_opened(source);
  close_source(source);
  check_closed(source);
}

void archive(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::scratch_dir() + "x.zip";
  fuzz::write_file(path, data, size);
  RomSource source;
  fuzz::QuietReporter reporter;
  const SourceResult result = open_source(fuzz::scratch_dir(), "x.zip", source, reporter);
  // Nothing about an archive's content can end a run.
  FUZZ_CHECK(result != SourceResult::Fatal);
  if (result == SourceResult::Opened) {
    // The size estimate reads the same directory entry; it must agree with what the reader took.
    std::uint64_t listed = 0;
    FUZZ_CHECK(archive_first_member_size(path, listed));
    FUZZ_CHECK(listed == source.length);
    check_opened(source);
  } else {
    check_closed(source);
  }
  close_source(source);
  check_closed(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fds = fuzz::open_fd_count();
  loose(data, size);
  archive(data, size);
  FUZZ_CHECK(fuzz::open_fd_count() == fds);
  return 0;
}
