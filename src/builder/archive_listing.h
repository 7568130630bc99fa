// The archive listing: the size of an archive's first member, from its directory, without reading the member.
#pragma once

#include <cstdint>
#include <string>

namespace tolvmm {

// The uncompressed size the archive's directory gives for its first member; false when the archive cannot be opened,
// is empty or its first member cannot be listed.
bool archive_first_member_size(const std::string& path, std::uint64_t& size);

enum class ArchiveListing { Listed, Refused, Unlisted };

// The size archive_first_member_size gives, read without minizip from the archive's end (up to 4 MiB of it, minizip
// reading any archive whose first directory entry lies further back), except where minizip would take bytes past the
// end of the file (platform::FirstMember::past_end). Refused: the system would not open the file (and said why,
// other than that it is not there); Unlisted: it opens but its first member cannot be listed.
ArchiveListing list_first_member(const std::string& path, std::uint64_t& size);

}  // namespace tolvmm
