// Opening a game, loose or zipped: its checksum, rounded size, header window, first chunk, and the stream of the rest.
#include "builder/rom_source.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "builder/cartridge.h"
#include "builder/rom_folder.h"
#include "platform/file_info.h"
#include "platform/file_open.h"
#include "platform/zip_io.h"

namespace tolvmm {

namespace {

constexpr const char* kErrorOpening = "Error opening %s file, exiting\r\n";
constexpr const char* kNotEnoughMemory = "NOT ENOUGH MEMORY TO DECOMPRESS ROM\r\n";
// A game whose image cannot be read whole would go into the menu cut short, or not at all without a word.
constexpr const char* kUnableToRead = "Unable to read %s, skipping\r\n";
// No cartridge holds a game longer than kCartridgeBytes: it is skipped before it is read.
constexpr const char* kTooLarge = "%s is too large for a menu ROM, skipping\r\n";

constexpr std::size_t kInesHeaderSize = 16;
constexpr unsigned kMemberReadStep = 1u << 20;
constexpr uLong kMethodStored = 0;
constexpr uLong kFlagEncrypted = 1;
constexpr ZPOS64_T kZip64Marker = 0xFFFFFFFFu;
constexpr unsigned kZip64ExtraId = 0x0001;
constexpr std::size_t kExtraFieldMax = 0xFFFF;

std::uint32_t rounded_size(std::uint64_t length) {
  return static_cast<std::uint32_t>((length + 3) & ~std::uint64_t{3});
}

uLong crc_update(uLong crc, const unsigned char* data, std::size_t size) {
  // zlib takes at most an uInt per call.
  while (size > 0) {
    const uInt step = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = ::crc32(crc, data, step);
    data += step;
    size -= step;
  }
  return crc;
}

// The skip reported as an event; the message, if the reason has one, is logged by the caller first.
SourceResult skipped(const std::string& name, SkipReason why, Reporter& reporter) {
  reporter.game_skipped(name, why);
  return SourceResult::Skipped;
}

// The opening stopped by its admission: a run that is ending, which says nothing more of this game.
SourceResult refused(RomSource& source) {
  close_source(source);
  return SourceResult::Skipped;
}

SourceResult skip_unreadable(RomSource& source, Reporter& reporter) {
  log_message(reporter, kUnableToRead, source.name.c_str());
  skipped(source.name, SkipReason::Unreadable, reporter);
  close_source(source);
  return SourceResult::Skipped;
}

SourceResult skip_too_large(RomSource& source, Reporter& reporter) {
  log_message(reporter, kTooLarge, source.name.c_str());
  skipped(source.name, SkipReason::TooLarge, reporter);
  close_source(source);
  return SourceResult::Skipped;
}

// The header window is read first; the checksum takes its bytes and then streams the rest of the file.
SourceResult open_loose(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit) {
  // The folder scan passed over FIFOs and devices; one that has taken the name since is skipped, never waited on.
  bool not_regular = false;
  source.file = platform::open_regular_file(path, not_regular);
  if (source.file == nullptr) {
    if (not_regular) return skip_unreadable(source, reporter);
    log_message(reporter, kErrorOpening, source.name.c_str());
    return SourceResult::Fatal;
  }
  // Judged by the length the system gives before a byte is read; the reading below stops at the limit as well, for a
  // file that grows meanwhile or whose length is not known.
  std::uint64_t known = 0;
  const bool has_length = platform::open_file_length(source.file, known);
  if (has_length && known > kCartridgeBytes) return skip_too_large(source, reporter);
  // A length the system does not give is taken as the most a game may have.
  if (admit && !admit(has_length ? known : kCartridgeBytes)) return refused(source);
  source.header.resize(kHeaderWindowSize);
  const std::size_t window = std::fread(source.header.data(), 1, kHeaderWindowSize, source.file);
  source.header.resize(window);

  uLong crc = ::crc32(0L, Z_NULL, 0);
  if (window > kInesHeaderSize) crc = crc_update(crc, source.header.data() + kInesHeaderSize, window - kInesHeaderSize);
  std::uint64_t length = window;
  unsigned char buffer[kChunkSize];
  std::size_t got = 0;
  while (length <= kCartridgeBytes && (got = std::fread(buffer, 1, sizeof buffer, source.file)) > 0) {
    crc = crc_update(crc, buffer, got);
    length += got;
  }
  if (std::ferror(source.file)) return skip_unreadable(source, reporter);
  if (length > kCartridgeBytes) return skip_too_large(source, reporter);

  const std::size_t first = std::min(window, kChunkSize);
  if (std::fseek(source.file, static_cast<long>(first), SEEK_SET) != 0) return skip_unreadable(source, reporter);
  source.first_chunk.assign(source.header.begin(), source.header.begin() + static_cast<std::ptrdiff_t>(first));
  source.length = length;
  source.size = rounded_size(length);
  source.crc = static_cast<std::uint32_t>(crc);
  source.position = first;
  return SourceResult::Opened;
}

unsigned get_u16(const unsigned char* at) { return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8; }

ZPOS64_T get_u64(const unsigned char* at) {
  ZPOS64_T value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// The first member's directory entry. minizip 1.1 as some systems ship it compares the 32-bit sizes with
// (unsigned long)-1 and so never takes the zip64 extra field on 64-bit builds: a member whose sizes only that field
// holds (zip -fz, or any tool that always writes zip64) would seem 4 GiB long. The sizes are taken from it here.
bool first_member_info(unzFile zip, unz_file_info64& info) {
  std::vector<unsigned char> extra(kExtraFieldMax);
  if (unzGoToFirstFile(zip) != UNZ_OK ||
      unzGetCurrentFileInfo64(zip, &info, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()), nullptr, 0) !=
          UNZ_OK)
    return false;
  const std::size_t length = std::min<std::size_t>(info.size_file_extra, extra.size());
  for (std::size_t at = 0; at + 4 <= length;) {
    const std::size_t data = at + 4;
    const std::size_t end = data + get_u16(&extra[at + 2]);
    if (end > length) break;
    if (get_u16(&extra[at]) == kZip64ExtraId) {
      // The field holds, in this order, only the sizes whose 32-bit fields are the marker.
      std::size_t field = data;
      for (ZPOS64_T* size : {&info.uncompressed_size, &info.compressed_size}) {
        if (*size != kZip64Marker) continue;
        if (field + 8 > end) break;
        *size = get_u64(&extra[field]);
        field += 8;
      }
      break;
    }
    at = end;
  }
  return true;
}

// The current member, read whole into source.member; the member is closed again on every path.
SourceResult read_member(unzFile zip, const unz_file_info64& info, RomSource& source, Reporter& reporter,
                         const ReadAdmission& admit) {
  // minizip hands out the raw stored bytes of a method it cannot inflate (bzip2) and checks no CRC for them, and it
  // decrypts nothing without a password: such a member is refused before it is read.
  if ((info.compression_method != kMethodStored && info.compression_method != Z_DEFLATED) ||
      (info.flag & kFlagEncrypted) != 0) {
    log_message(reporter, kUnableToRead, source.name.c_str());
    return skipped(source.name, SkipReason::Unreadable, reporter);
  }
  // minizip inflates no further than the size the directory gives, and no more than that is asked for: refusing a
  // claim above the cartridge's length here bounds both the memory and the inflating, whatever the data holds.
  if (info.uncompressed_size > kCartridgeBytes) {
    log_message(reporter, kTooLarge, source.name.c_str());
    return skipped(source.name, SkipReason::TooLarge, reporter);
  }
  if (admit && !admit(info.uncompressed_size)) return SourceResult::Skipped;
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    log_message(reporter, kUnableToRead, source.name.c_str());
    return skipped(source.name, SkipReason::Unreadable, reporter);
  }
  const std::uint64_t claimed = info.uncompressed_size;
  std::uint64_t total = 0;
  bool failed = false;
  try {
    source.member.reserve(static_cast<std::size_t>(claimed));
    while (total < claimed) {
      const unsigned step = static_cast<unsigned>(std::min<std::uint64_t>(claimed - total, kMemberReadStep));
      source.member.resize(static_cast<std::size_t>(total) + step);
      const int got = unzReadCurrentFile(zip, source.member.data() + total, step);
      if (got < 0) failed = true;
      if (got <= 0) break;
      total += static_cast<unsigned>(got);
    }
  } catch (const std::bad_alloc&) {
    unzCloseCurrentFile(zip);
    source.member = {};
    log_message(reporter, kNotEnoughMemory);
    return skipped(source.name, SkipReason::OutOfMemory, reporter);
  }
  source.member.resize(static_cast<std::size_t>(total));
  // Closing the member after it was read whole is where minizip reports a CRC that does not match; it checks only
  // when its own idea of the size was met, which for a zip64 member (see first_member_info) it never is.
  const int closed = unzCloseCurrentFile(zip);
  // One pass gives the database's checksum (after the iNES header); the archive's own, over the whole member, is
  // combined from it and the header's few bytes.
  const std::vector<unsigned char>& m = source.member;
  const std::size_t head = std::min(m.size(), kInesHeaderSize);
  source.crc = crc32_after_header(m.data(), m.size());
  const uLong head_crc = crc_update(::crc32(0L, Z_NULL, 0), m.data(), head);
  const uLong whole_crc = head == m.size() ? head_crc
                                           : ::crc32_combine(head_crc, source.crc, static_cast<z_off_t>(m.size() - head));
  const bool crc_matches = whole_crc == info.crc;
  if (failed || total != claimed || closed != UNZ_OK || !crc_matches) {
    source.member = {};
    log_message(reporter, kUnableToRead, source.name.c_str());
    return skipped(source.name, SkipReason::Unreadable, reporter);
  }
  return SourceResult::Opened;
}

enum class ZipOpen { Opened, Refused, NotAnArchive };

// Refused: the file is there but the system would not open it (no permission, say); a file that is gone by now,
// or a link that leads nowhere, has nothing to read and counts as no archive.
ZipOpen open_zip(const std::string& path, unzFile& zip) {
  int open_error = 0;
  zlib_filefunc64_def io = platform::zip_io(&open_error);
  zip = unzOpen2_64(path.c_str(), &io);
  if (zip != nullptr) return ZipOpen::Opened;
  return open_error != 0 && open_error != ENOENT ? ZipOpen::Refused : ZipOpen::NotAnArchive;
}

// An archive the system refuses to open is told; files that open but are no archive, or whose first member cannot
// be listed, are passed over silently; what goes wrong after that is told.
SourceResult open_archive(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit) {
  source.is_archive = true;
  unzFile zip = nullptr;
  const ZipOpen opened = open_zip(path, zip);
  if (opened == ZipOpen::Refused) return skip_unreadable(source, reporter);
  if (opened != ZipOpen::Opened) {
    skipped(source.name, SkipReason::ArchiveUnlisted, reporter);
    close_source(source);
    return SourceResult::Skipped;
  }
  unz_file_info64 info{};
  if (!first_member_info(zip, info)) {
    unzClose(zip);
    skipped(source.name, SkipReason::ArchiveUnlisted, reporter);
    close_source(source);
    return SourceResult::Skipped;
  }
  const SourceResult read = read_member(zip, info, source, reporter, admit);
  unzClose(zip);
  if (read != SourceResult::Opened) {
    close_source(source);
    return read;
  }

  const std::vector<unsigned char>& m = source.member;
  source.header.assign(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), kHeaderWindowSize)));
  source.first_chunk.assign(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), kChunkSize)));
  source.length = m.size();
  source.size = rounded_size(m.size());
  source.position = source.first_chunk.size();
  return SourceResult::Opened;
}

}  // namespace

SourceResult open_source(const std::string& rompath, const std::string& name, RomSource& source, Reporter& reporter,
                         const ReadAdmission& admit) {
  close_source(source);
  source.name = name;
  const std::string path = rompath + name;
  return has_extension(name, ".NES") ? open_loose(path, source, reporter, admit)
                                     : open_archive(path, source, reporter, admit);
}

void close_source(RomSource& source) {
  if (source.file != nullptr) std::fclose(source.file);
  source = RomSource{};
}

std::size_t read_source(RomSource& source, unsigned char* buffer, std::size_t size) {
  if (source.position >= source.length) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, source.length - source.position));
  std::size_t got = 0;
  if (source.is_archive) {
    std::memcpy(buffer, source.member.data() + source.position, want);
    got = want;
  } else if (source.file != nullptr) {
    got = std::fread(buffer, 1, want, source.file);
  }
  source.position += got;
  return got;
}

std::uint32_t crc32_after_header(const unsigned char* data, std::size_t size) {
  if (size <= kInesHeaderSize) return 0;
  const uLong crc = crc_update(::crc32(0L, Z_NULL, 0), data + kInesHeaderSize, size - kInesHeaderSize);
  return static_cast<std::uint32_t>(crc);
}

bool archive_first_member_size(const std::string& path, std::uint64_t& size) {
  unzFile zip = nullptr;
  if (open_zip(path, zip) != ZipOpen::Opened) return false;
  unz_file_info64 info{};
  const bool ok = first_member_info(zip, info);
  unzClose(zip);
  if (ok) size = info.uncompressed_size;
  return ok;
}

bool game_length(const std::string& rompath, const std::string& name, std::uint64_t& length, Reporter& reporter) {
  const std::string path = rompath + name;
  if (has_extension(name, ".NES")) {
    if (!platform::regular_file_length(path, length)) {
      log_message(reporter, kUnableToRead, name.c_str());
      skipped(name, SkipReason::Unreadable, reporter);
      return false;
    }
  } else {
    unzFile zip = nullptr;
    const ZipOpen opened = open_zip(path, zip);
    if (opened == ZipOpen::Refused) {
      log_message(reporter, kUnableToRead, name.c_str());
      skipped(name, SkipReason::Unreadable, reporter);
      return false;
    }
    unz_file_info64 info{};
    const bool listed = opened == ZipOpen::Opened && first_member_info(zip, info);
    if (opened == ZipOpen::Opened) unzClose(zip);
    if (!listed) {
      skipped(name, SkipReason::ArchiveUnlisted, reporter);
      return false;
    }
    length = info.uncompressed_size;
  }
  if (length > kCartridgeBytes) {
    log_message(reporter, kTooLarge, name.c_str());
    skipped(name, SkipReason::TooLarge, reporter);
    return false;
  }
  return true;
}

}  // namespace tolvmm
