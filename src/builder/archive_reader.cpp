// An archive's first member read whole (stored, or deflated here), checked against the archive's CRC.
#include "builder/archive_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "builder/cartridge.h"
#include "builder/messages.h"
#include "builder/source_reading.h"
#include "platform/deflate.h"
#include "platform/zip_directory.h"
#include "platform/zip_io.h"
#include "platform/zip_member.h"

namespace tolvmm {

namespace {

constexpr std::uint64_t kFirstMemberRead = 64u << 10;
constexpr std::uint64_t kMostInflation = 1032;
constexpr uLong kMethodStored = 0;
constexpr uLong kFlagEncrypted = 1;
constexpr std::size_t kExtraFieldMax = 0xFFFF;

}  // namespace

// The first member's directory entry. minizip 1.1 as some systems ship it compares the 32-bit sizes with
// (unsigned long)-1 and so never takes the zip64 extra field on 64-bit builds: a member whose sizes only that field
// holds (zip -fz, or any tool that always writes zip64) would seem 4 GiB long. The sizes are taken from it here.
// The extra field is read at the length the entry gives it, mostly a few bytes, and not into a buffer of the most it
// could have.
bool first_member_info(unzFile zip, unz_file_info64& info) {
  if (unzGoToFirstFile(zip) != UNZ_OK ||
      unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  std::vector<unsigned char> extra(std::min<std::size_t>(info.size_file_extra, kExtraFieldMax));
  if (!extra.empty() &&
      unzGetCurrentFileInfo64(zip, &info, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()), nullptr, 0) !=
          UNZ_OK)
    return false;
  std::uint64_t uncompressed = info.uncompressed_size;
  std::uint64_t compressed = info.compressed_size;
  platform::zip64_member_sizes(extra.data(), std::min<std::size_t>(info.size_file_extra, extra.size()), uncompressed,
                               compressed);
  info.uncompressed_size = uncompressed;
  info.compressed_size = compressed;
  return true;
}

namespace {

// Reads up to want bytes of the current member, as minizip hands them out, onto the end of into; false when minizip
// reports a failure. Memory grows with the bytes that really arrive, never with a claim, and to no more than they
// need: a buffer that is handed on holds no room it was not admitted with.
bool read_current(unzFile zip, std::uint64_t want, ImageBytes& into) {
  const std::size_t start = into.size();
  std::uint64_t total = 0;
  // Small first, then doubling: a member of a few kilobytes takes a buffer of its size, whatever it claims.
  std::uint64_t ask = kFirstMemberRead;
  while (total < want) {
    const unsigned step = static_cast<unsigned>(std::min(want - total, ask));
    ask = std::min<std::uint64_t>(ask * 2, kMemberReadStep);
    const std::size_t grown = start + static_cast<std::size_t>(total) + step;
    if (grown > into.capacity()) into.reserve(grown);
    into.resize(grown);
    const int got = unzReadCurrentFile(zip, into.data() + start + total, step);
    if (got <= 0) {
      into.resize(start + static_cast<std::size_t>(total));
      return got == 0;
    }
    total += static_cast<unsigned>(got);
  }
  return true;
}

// The compressed bytes in packed inflated into exactly the claimed length of the member; false when the data are
// damaged or run out. A stream longer than its claim gives its first claimed bytes, as minizip's own inflating did.
// packed is handed back to the admission once inflated.
bool inflate_member(const unz_file_info64& info, RomSource& source, ImageBytes& packed, const ReadAdmission& admit) {
  const std::uint64_t claimed = info.uncompressed_size;
  // No deflate stream grows more than 1032 times (258 bytes from two bits): a claim beyond that of the data that
  // arrived cannot be met, and gets no memory.
  if (claimed > packed.size() * kMostInflation + kMostInflation) return false;
  if (claimed > source.member.capacity()) source.member.reserve(static_cast<std::size_t>(claimed));
  source.member.resize(static_cast<std::size_t>(claimed));
  std::size_t produced = 0;
  const platform::InflateResult inflated =
      platform::inflate_raw(packed.data(), packed.size(), source.member.data(), source.member.size(), produced);
  if (admit.release) admit.release(packed);
  return inflated != platform::InflateResult::Bad && produced == claimed;
}

// The member's bytes as stored (raw), inflated here into exactly the claimed length; false when the data are
// damaged or run out, or minizip fails. packed is the buffer the compressed bytes are read into.
bool read_raw_member(unzFile zip, const unz_file_info64& info, RomSource& source, ImageBytes& packed,
                     const ReadAdmission& admit) {
  const std::uint64_t claimed = info.uncompressed_size;
  if (info.compression_method == kMethodStored) {
    source.member.reserve(static_cast<std::size_t>(claimed));
    return read_current(zip, claimed, source.member) && source.member.size() == claimed;
  }
  if (!read_current(zip, info.compressed_size, packed)) return false;
  return inflate_member(info, source, packed, admit);
}

// The same, straight from the archive's file where its first member was located: one read of the stored or
// compressed bytes, whose length the file was found to hold.
bool read_located_member(const platform::ZipMember& zip, const unz_file_info64& info, RomSource& source,
                         ImageBytes& packed, const ReadAdmission& admit) {
  const bool stored = info.compression_method == kMethodStored;
  ImageBytes& into = stored ? source.member : packed;
  const auto want = static_cast<std::size_t>(stored ? info.uncompressed_size : info.compressed_size);
  if (want > into.capacity()) into.reserve(want);
  into.resize(want);
  bool failed = false;
  const std::size_t got = platform::read_member_data(zip, into.data(), want, failed);
  into.resize(got);
  if (failed || got != want) return false;
  return stored || inflate_member(info, source, packed, admit);
}

enum class MemberRead { Read, Failed, NotOpened };

// The first member, read whole into source.member by read and checked against the archive's CRC. read(packed) reads
// the member into source.member, its compressed bytes (if any) into packed.
template <typename Read>
SourceResult read_member(const unz_file_info64& info, RomSource& source, Reporter& reporter, const ReadAdmission& admit,
                         Read read) {
  // A method other than these (bzip2, say) is not inflated here, and nothing is decrypted without a password: such a
  // member is refused before it is read.
  if ((info.compression_method != kMethodStored && info.compression_method != Z_DEFLATED) ||
      (info.flag & kFlagEncrypted) != 0) {
    log_message(reporter, kUnableToReadGame, source.name.c_str());
    return skipped(source.name, SkipReason::Unreadable, reporter);
  }
  // No more than the claimed length is inflated, and memory is reserved for no more: refusing a claim above the
  // cartridge's length here bounds both, whatever the data holds.
  if (info.uncompressed_size > kCartridgeBytes) {
    log_message(reporter, kTooLarge, source.name.c_str());
    return skipped(source.name, SkipReason::TooLarge, reporter);
  }
  // A stored member is read straight into the image; a deflated one also holds its compressed bytes until inflated.
  ReadBuffers buffers;
  if (admit.admit) {
    const std::uint64_t packed = info.compression_method == kMethodStored ? 0 : info.compressed_size;
    if (!admit.admit(ReadRequest{info.uncompressed_size, packed}, buffers)) return SourceResult::Skipped;
    source.member = std::move(buffers.image);
  }
  MemberRead got = MemberRead::Failed;
  try {
    got = read(buffers.packed);
  } catch (const std::bad_alloc&) {
    source.member = {};
    log_message(reporter, kNotEnoughMemory);
    return skipped(source.name, SkipReason::OutOfMemory, reporter);
  }
  if (got == MemberRead::NotOpened) {
    log_message(reporter, kUnableToReadGame, source.name.c_str());
    return skipped(source.name, SkipReason::Unreadable, reporter);
  }
  // One pass gives the database's checksum (after the iNES header); the archive's own, over the whole member, is
  // combined from it and the header's few bytes. Read raw, the member is checked here and only here.
  const ImageBytes& m = source.member;
  const std::size_t head = std::min(m.size(), kInesHeaderSize);
  source.crc = crc32_after_header(m.data(), m.size());
  const uLong head_crc = platform::crc32_update(0, m.data(), head);
  const uLong whole_crc = head == m.size() ? head_crc
                                           : ::crc32_combine(head_crc, source.crc, static_cast<z_off_t>(m.size() - head));
  if (got != MemberRead::Read || whole_crc != info.crc) {
    source.member = {};
    log_message(reporter, kUnableToReadGame, source.name.c_str());
    return skipped(source.name, SkipReason::Unreadable, reporter);
  }
  return SourceResult::Opened;
}

// The current member of zip, read by minizip; the member is closed again on every path.
SourceResult read_member_by_minizip(unzFile zip, const unz_file_info64& info, RomSource& source, Reporter& reporter,
                                    const ReadAdmission& admit) {
  return read_member(info, source, reporter, admit, [&](ImageBytes& packed) {
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return MemberRead::NotOpened;
    bool read = false;
    try {
      read = read_raw_member(zip, info, source, packed, admit);
    } catch (const std::bad_alloc&) {
      unzCloseCurrentFile(zip);
      throw;
    }
    const int closed = unzCloseCurrentFile(zip);
    return read && closed == UNZ_OK ? MemberRead::Read : MemberRead::Failed;
  });
}

// The first member where locate_first_member found it, read without minizip.
SourceResult read_member_located(const platform::ZipMember& zip, RomSource& source, Reporter& reporter,
                                 const ReadAdmission& admit) {
  unz_file_info64 info{};
  info.compression_method = zip.entry.method;
  info.flag = zip.entry.flag;
  info.crc = zip.entry.crc;
  info.compressed_size = zip.entry.compressed_size;
  info.uncompressed_size = zip.entry.uncompressed_size;
  return read_member(info, source, reporter, admit, [&](ImageBytes& packed) {
    return read_located_member(zip, info, source, packed, admit) ? MemberRead::Read : MemberRead::Failed;
  });
}

}  // namespace

ZipOpen open_zip(const std::string& path, unzFile& zip) {
  int open_error = 0;
  zlib_filefunc64_def io = platform::zip_tail_io(&open_error);
  zip = unzOpen2_64(path.c_str(), &io);
  if (zip != nullptr) return ZipOpen::Opened;
  return open_error != 0 && open_error != ENOENT ? ZipOpen::Refused : ZipOpen::NotAnArchive;
}

// An archive the system refuses to open is told; files that open but are no archive, or whose first member cannot
// be listed, are passed over silently; what goes wrong after that is told. The first member is read straight from the
// file where its directory and local header leave no doubt where it lies (unless by_minizip), by minizip otherwise.
SourceResult open_archive(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit,
                          bool by_minizip) {
  source.is_archive = true;
  if (platform::ZipMember located; !by_minizip && platform::locate_first_member(path, located)) {
    const SourceResult read = read_member_located(located, source, reporter, admit);
    platform::close_member(located);
    if (read != SourceResult::Opened) {
      close_source(source);
      return read;
    }
    serve_member(source);
    return SourceResult::Opened;
  }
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
  const SourceResult read = read_member_by_minizip(zip, info, source, reporter, admit);
  unzClose(zip);
  if (read != SourceResult::Opened) {
    close_source(source);
    return read;
  }

  serve_member(source);
  return SourceResult::Opened;
}

}  // namespace tolvmm
