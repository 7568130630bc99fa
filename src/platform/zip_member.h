// A ZIP archive's first member found straight in its file, where its directory and local header leave no doubt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/regular_file.h"
#include "platform/zip_directory.h"

namespace tolvmm::platform {

// The archive's file, open, and where its first member's data lie.
struct ZipMember {
  RegularFile file;
  FirstEntry entry;
  std::uint64_t data_at = 0;
};

// Opens path, reads its tail once (the local header too, when it lies there; else one more read of it) and finds its
// first member's data. False, with everything closed, wherever minizip's reading is to decide instead: the file does
// not open as a regular file, the directory or its first entry lie before the tail or past the file's end, something
// zip64 is in play, the local header does not agree with the entry (member_data_at), or the data, as long as the entry
// claims (and a stored member no shorter than it claims to be), would run past the file's end.
bool locate_first_member(const std::string& path, ZipMember& member);

// Reads size bytes of the member's data, from its start, in one read; fewer when the file was cut short since or a
// read failed, which sets failed.
std::size_t read_member_data(const ZipMember& member, unsigned char* into, std::size_t size, bool& failed);

// Closes the archive's file; safe on one closed already.
void close_member(ZipMember& member);

}  // namespace tolvmm::platform
