// Several files that replace others together: every one synced to the disk before any is moved into place.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/file_open.h"

namespace tolvmm::platform {

// A replacement that is finished but waits for others: its stream flushed and the system asked to start writing it to
// the disk (commit_replacements syncs it), its buffer given up (the stream is unbuffered afterwards), and the file
// kept open, so that on Linux a file without a name lives on. False (file.error saying why) when the flush failed;
// the file is then still open, for the caller to discard.
bool park_replacement(Replacement& file);

// Moves every file over its path, in order, once each one is synced to the disk; interrupts wait until the last is in
// place, so a signal meets either none of them moved or all. committed receives how many were moved. False when a step
// failed: error is that step's errno, failed the index of the file it failed on, and every file not moved is
// discarded (the caller tells of any left_behind). A failure before the first move leaves every path as it was.
bool commit_replacements(std::vector<Replacement>& files, std::size_t& committed, std::size_t& failed, int& error);

}  // namespace tolvmm::platform
