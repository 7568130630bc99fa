// A ZIP archive's first member as its directory lists it, read from the archive's last bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvmm::platform {

// Bytes [start, start + length) of a file size bytes long: its tail, as far as it was read.
struct ZipTail {
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};

enum class ZipListing {
  Listed,     // the directory's end record and its first entry are sound; uncompressed_size is that entry's
  Unlisted,   // no archive whose first member can be listed
  NeedBytes,  // the answer depends on bytes before the tail: read it again from need_from
};

// The first directory entry's fields that reading the member takes, as the entry holds them.
struct FirstEntry {
  // Nothing zip64 is in play: the directory was found by the end record, and no size or offset of the entry is
  // marked as held in its zip64 extra field. Only then do the fields below say all; otherwise leave it to minizip.
  bool plain = false;
  std::uint32_t flag = 0;
  std::uint32_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint32_t name_length = 0;
  std::uint64_t local_header_at = 0;  // in the file: the offset the entry gives, moved by any bytes before the archive
};

struct FirstMember {
  ZipListing listing = ZipListing::Unlisted;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t need_from = 0;
  // A record the answer depends on runs past the end of the file. minizip reads on there as if the bytes were there
  // (its end-of-file result is the same as its success) and so lists sizes it made up; here such a record counts as
  // none: an end record, zip64 record or entry cut short lists nothing, a zip64 locator cut short is passed over.
  bool past_end = false;
  FirstEntry entry;  // when Listed
};

// The first member's uncompressed size by the rules minizip's unzOpen2_64, unzGoToFirstFile and
// unzGetCurrentFileInfo64 (with a 65535-byte extra field buffer) list it by, as the system's minizip 1.1 applies
// them, read after that from the zip64 extra field by zip64_member_sizes: the end record is the last signature in
// the last 65535 bytes and not at offset 0; a zip64 locator there, on disk 0 of 1, whose record sits at a nonzero
// offset, makes the zip64 record the one read; the disk numbers are 0 and both entry counts agree; the directory
// ends at or before the record read, and its first entry is found that far before it; the entry's signature is
// right and its extra field lies within the file. Unlike minizip, records are read only where the file holds them
// (past_end).
FirstMember first_member_size(const ZipTail& tail);

// The size of a local file header before its name and extra field.
inline constexpr std::size_t kLocalHeaderSize = 30;

// Where the first member's data start in the file, from the kLocalHeaderSize bytes of its local header, by the checks
// minizip's unzOpenCurrentFile makes of it (signature, method, name length, and unless the header defers them to a
// data descriptor, CRC and sizes); false where it would refuse the member, or where the header marks a size as zip64.
bool member_data_at(const unsigned char* header, const FirstEntry& entry, std::uint64_t& data_at);

// Where a directory entry's 32-bit size fields hold 0xFFFFFFFF, the size is in its zip64 extra field (0x0001),
// which holds, in this order, the uncompressed and the compressed size for those so marked. Each marked size that
// the field holds whole is replaced; the others are left as they are. extra is the entry's extra field.
void zip64_member_sizes(const unsigned char* extra, std::size_t length, std::uint64_t& uncompressed_size,
                        std::uint64_t& compressed_size);

}  // namespace tolvmm::platform
