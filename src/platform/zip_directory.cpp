// A ZIP archive's first member as its directory lists it, read from the archive's last bytes.
#include "platform/zip_directory.h"

#include <algorithm>
#include <limits>

namespace tolvmm::platform {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The local header's flag that defers its CRC and sizes to a data descriptor after the data.
constexpr std::uint32_t kDataDescriptorFlag = 8;
// The end record is looked for this far back from the end of the file, at most.
constexpr std::uint64_t kSearchBack = 0xFFFF;
// The bytes of each record that the answer depends on: the end record up to the directory's offset (not its comment's
// length), the directory entry up to its extra field's length.
constexpr std::size_t kEndUsed = 20;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kEntryUsed = 32;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kExtraHeaderSize = 4;
constexpr std::uint64_t kZip64Marker = 0xFFFFFFFFu;
constexpr unsigned kZip64ExtraId = 0x0001;
constexpr std::uint64_t kNothingNeeded = std::numeric_limits<std::uint64_t>::max();

std::uint32_t get_u16(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

std::uint32_t get_u32(const unsigned char* at) { return get_u16(at) | get_u16(at + 2) << 16; }

std::uint64_t get_u64(const unsigned char* at) {
  return static_cast<std::uint64_t>(get_u32(at)) | static_cast<std::uint64_t>(get_u32(at + 4)) << 32;
}

enum class Got { Bytes, PastEnd, Unknown };

// The bytes of the file as far as the tail holds them; what lies before it is noted as wanted.
struct Reader {
  const ZipTail& tail;
  std::uint64_t need_from = kNothingNeeded;
  bool past_end = false;

  // The n bytes at offset at: all within the file and the tail, some past the file's end, or some before the tail.
  // minizip reads past the end as if the bytes were there (its end-of-file result is its success), the missing ones
  // repeating the last that was there, unless it reads in one go; a read that made_up bytes minizip would use is
  // noted. (One wholly past the end gives it zeros, which no signature is.)
  Got get(std::uint64_t at, std::size_t n, const unsigned char*& bytes, bool made_up = true) {
    if (at >= tail.size || n > tail.size - at) {
      past_end = past_end || (made_up && at < tail.size);
      return Got::PastEnd;
    }
    if (at < tail.start) {
      need_from = std::min(need_from, at);
      return Got::Unknown;
    }
    bytes = tail.data + (at - tail.start);
    return Got::Bytes;
  }
};

constexpr std::size_t kBlock = 64;

// Whether the first two bytes of signature (both signatures looked for start "PK") begin at any of the kBlock
// offsets from at, which reads at[0, kBlock + 1]. Written so that compilers compare many offsets at once.
bool block_may_hold(const unsigned char* at, std::uint32_t signature) {
  const auto b0 = static_cast<unsigned char>(signature);
  const auto b1 = static_cast<unsigned char>(signature >> 8);
  unsigned char any = 0;
  for (std::size_t i = 0; i < kBlock; ++i) any |= static_cast<unsigned char>((at[i] == b0) & (at[i + 1] == b1));
  return any != 0;
}

// The last offset in [from, end) where signature begins, or false; the tail holds every byte of it.
bool last_in_tail(const ZipTail& tail, std::uint64_t from, std::uint64_t end, std::uint32_t signature,
                  std::uint64_t& found) {
  if (from >= end) return false;
  // Offsets within the tail from here on. The block check reads a byte past its last offset; end is at most the
  // file's size less 3, so it is in the tail.
  std::size_t top = static_cast<std::size_t>(end - tail.start);
  const std::size_t bottom = static_cast<std::size_t>(from - tail.start);
  while (top > bottom) {
    const std::size_t base = top - bottom >= kBlock ? top - kBlock : bottom;
    if (base == bottom || block_may_hold(tail.data + base, signature)) {
      for (std::size_t at = top; at-- > base;) {
        if (get_u32(tail.data + at) == signature) {
          found = tail.start + at;
          return true;
        }
      }
    }
    top = base;
  }
  return false;
}

// The last offset in the file's last 65535 bytes where signature begins, or 0 when there is none (an end record at
// offset 0 is taken for none too); false when the answer lies before the tail.
bool find_last(Reader& r, std::uint32_t signature, std::uint64_t& found) {
  found = 0;
  const std::uint64_t size = r.tail.size;
  if (size < 4) return true;
  const std::uint64_t lowest = size - std::min(kSearchBack, size);
  const std::uint64_t from = std::max(lowest, r.tail.start);
  if (last_in_tail(r.tail, from, size - 3, signature, found)) return true;
  if (from > lowest) {
    r.need_from = std::min(r.need_from, lowest);
    return false;
  }
  return true;
}

struct Directory {
  bool zip64 = false;
  std::uint64_t end_at = 0;  // the record read: the zip64 end record, or the end record
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The zip64 end record's offset from its locator, or 0 where minizip takes the archive for no zip64 one: no
// locator, one that does not read or name disk 0 of 1, or a record there without its signature.
Got find_zip64_end(Reader& r, std::uint64_t& end_at) {
  end_at = 0;
  std::uint64_t locator = 0;
  if (!find_last(r, kZip64LocatorSignature, locator)) return Got::Unknown;
  if (locator == 0) return Got::Bytes;
  const unsigned char* l = nullptr;
  const Got got = r.get(locator, kZip64LocatorSize, l);
  if (got != Got::Bytes) return got == Got::Unknown ? got : Got::Bytes;
  if (get_u32(l + 4) != 0 || get_u32(l + 16) != 1) return Got::Bytes;
  const std::uint64_t at = get_u64(l + 8);
  const unsigned char* e = nullptr;
  const Got record = r.get(at, 4, e);
  if (record == Got::Unknown) return record;
  if (record == Got::Bytes && get_u32(e) == kZip64EndSignature) end_at = at;
  return Got::Bytes;
}

// The directory's place by the zip64 end record where there is one, else by the end record. PastEnd stands for
// any flaw that keeps minizip from opening the archive.
Got read_directory(Reader& r, Directory& dir) {
  const unsigned char* b = nullptr;
  std::uint64_t zip64_end = 0;
  if (find_zip64_end(r, zip64_end) == Got::Unknown) return Got::Unknown;
  std::uint64_t disk = 0;
  std::uint64_t disk_with_directory = 0;
  std::uint64_t entries = 0;
  std::uint64_t directory_entries = 0;
  if (zip64_end != 0) {
    const Got got = r.get(zip64_end, kZip64EndSize, b);
    if (got != Got::Bytes) return got;
    dir.zip64 = true;
    dir.end_at = zip64_end;
    disk = get_u32(b + 16);
    disk_with_directory = get_u32(b + 20);
    entries = get_u64(b + 24);
    directory_entries = get_u64(b + 32);
    dir.size = get_u64(b + 40);
    dir.offset = get_u64(b + 48);
  } else {
    std::uint64_t end = 0;
    if (!find_last(r, kEndSignature, end)) return Got::Unknown;
    if (end == 0) return Got::PastEnd;
    const Got got = r.get(end, kEndUsed, b);
    if (got != Got::Bytes) return got;
    dir.end_at = end;
    disk = get_u16(b + 4);
    disk_with_directory = get_u16(b + 6);
    entries = get_u16(b + 8);
    directory_entries = get_u16(b + 10);
    dir.size = get_u32(b + 12);
    dir.offset = get_u32(b + 16);
  }
  if (directory_entries != entries || disk_with_directory != 0 || disk != 0) return Got::PastEnd;
  // minizip's sums are 64-bit and wrap round; so do these.
  if (dir.end_at < dir.offset + dir.size) return Got::PastEnd;
  return Got::Bytes;
}

FirstMember need(const Reader& r) {
  FirstMember needed;
  needed.listing = ZipListing::NeedBytes;
  needed.need_from = r.need_from;
  needed.past_end = r.past_end;
  return needed;
}

FirstMember unlisted(const Reader& r) {
  FirstMember none;
  none.past_end = r.past_end;
  return none;
}

}  // namespace

FirstMember first_member_size(const ZipTail& tail) {
  Reader r{tail};
  // A tail that came up short is read again; its missing bytes are not guessed at.
  if (tail.start > tail.size || tail.size - tail.start != tail.length) {
    r.need_from = tail.start;
    return need(r);
  }
  Directory dir;
  const Got found = read_directory(r, dir);
  if (found == Got::Unknown) return need(r);
  if (found == Got::PastEnd) return unlisted(r);

  const std::uint64_t before_archive = dir.end_at - (dir.offset + dir.size);
  const std::uint64_t entry_at = dir.offset + before_archive;
  // A signature cut short is never the right one, made-up bytes and all: it repeats its last byte.
  const unsigned char* e = nullptr;
  const Got signature = r.get(entry_at, 4, e, false);
  if (signature == Got::Unknown) return need(r);
  if (signature == Got::PastEnd || get_u32(e) != kEntrySignature) return unlisted(r);
  const Got entry = r.get(entry_at, kEntryUsed, e);
  if (entry == Got::Unknown) return need(r);
  if (entry == Got::PastEnd) return unlisted(r);
  std::uint64_t uncompressed = get_u32(e + 24);
  std::uint64_t compressed = get_u32(e + 20);
  const std::uint32_t extra_length = get_u16(e + 30);
  const std::uint64_t extra_at = entry_at + kEntrySize + get_u16(e + 28);
  if (extra_length != 0) {
    // minizip reads the extra field in one read, which fails when it comes up short: that is no made-up answer.
    const unsigned char* extra = nullptr;
    const Got got = r.get(extra_at, extra_length, extra, false);
    if (got == Got::Unknown) return need(r);
    if (got == Got::PastEnd) return unlisted(r);
    zip64_member_sizes(extra, extra_length, uncompressed, compressed);
  }
  FirstMember listed;
  listed.listing = ZipListing::Listed;
  listed.uncompressed_size = uncompressed;
  listed.past_end = r.past_end;
  FirstEntry& f = listed.entry;
  const unsigned char* whole = nullptr;
  if (!dir.zip64 && !r.past_end && r.get(entry_at, kEntrySize, whole, false) == Got::Bytes) {
    f.flag = get_u16(whole + 8);
    f.method = get_u16(whole + 10);
    f.crc = get_u32(whole + 16);
    f.compressed_size = get_u32(whole + 20);
    f.uncompressed_size = get_u32(whole + 24);
    f.name_length = get_u16(whole + 28);
    const std::uint64_t offset = get_u32(whole + 42);
    f.local_header_at = offset + before_archive;
    f.plain = f.compressed_size != kZip64Marker && f.uncompressed_size != kZip64Marker && offset != kZip64Marker &&
              f.uncompressed_size == uncompressed;
  }
  return listed;
}

bool member_data_at(const unsigned char* header, const FirstEntry& entry, std::uint64_t& data_at) {
  if (!entry.plain || get_u32(header) != kLocalSignature || get_u16(header + 8) != entry.method ||
      get_u16(header + 26) != entry.name_length)
    return false;
  const std::uint32_t crc = get_u32(header + 14);
  const std::uint64_t compressed = get_u32(header + 18);
  const std::uint64_t uncompressed = get_u32(header + 22);
  if (compressed == kZip64Marker || uncompressed == kZip64Marker) return false;
  if ((get_u16(header + 6) & kDataDescriptorFlag) == 0 &&
      (crc != entry.crc || compressed != entry.compressed_size || uncompressed != entry.uncompressed_size))
    return false;
  data_at = entry.local_header_at + kLocalHeaderSize + entry.name_length + get_u16(header + 28);
  return true;
}

void zip64_member_sizes(const unsigned char* extra, std::size_t length, std::uint64_t& uncompressed_size,
                        std::uint64_t& compressed_size) {
  for (std::size_t at = 0; at + kExtraHeaderSize <= length;) {
    const std::size_t data = at + kExtraHeaderSize;
    const std::size_t end = data + get_u16(extra + at + 2);
    if (end > length) break;
    if (get_u16(extra + at) == kZip64ExtraId) {
      std::size_t field = data;
      for (std::uint64_t* size : {&uncompressed_size, &compressed_size}) {
        if (*size != kZip64Marker) continue;
        if (field + 8 > end) break;
        *size = get_u64(extra + field);
        field += 8;
      }
      break;
    }
    at = end;
  }
}

}  // namespace tolvmm::platform
