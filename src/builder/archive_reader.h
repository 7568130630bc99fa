// The archive reader: a game that is the first member of a ZIP archive, read whole into memory and checked.
#pragma once

#include <unzip.h>

#include <string>

#include "builder/reporter.h"
#include "builder/rom_source.h"

namespace tolvmm {

// The archive at path (its name in source.name) opened as open_source does; by_minizip reads its first member by
// minizip even where the reader of our own would read it (see open_source_by_minizip).
SourceResult open_archive(const std::string& path, RomSource& source, Reporter& reporter, const ReadAdmission& admit,
                          bool by_minizip = false);

enum class ZipOpen { Opened, Refused, NotAnArchive };

// Refused: the file is there but the system would not open it (no permission, say); a file that is gone by now,
// or a link that leads nowhere, has nothing to read and counts as no archive.
ZipOpen open_zip(const std::string& path, unzFile& zip);

// The first member's directory entry, its sizes taken from the zip64 extra field where that holds them.
bool first_member_info(unzFile zip, unz_file_info64& info);

}  // namespace tolvmm
