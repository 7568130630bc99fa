// The system's mount table: the paths a file system is mounted on, such as a file bind-mounted onto a file's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvmm::platform {

// The mount points of text in the form of Linux's /proc/self/mountinfo, in the table's order, each with its octal
// escapes decoded ("\040" is a space). False, and points empty, when text is not a whole table as the kernel writes it:
// empty, cut short (its last line has no line feed), or holding a line of another form (an empty line, too few fields,
// no "-" before the file system's three, an escape other than a backslash and three octal digits in the mount point, a
// mount point that does not start with '/').
bool parse_mountinfo(std::string_view text, std::vector<std::string>& points);

// The mount points of this process's mount table (/proc/self/mountinfo on Linux), read once and at most 8 MiB of it.
// False, and points empty, when the table cannot be read whole or does not parse; always false on other systems, which
// have no such table to read (on Windows no folder listing gives an identity that a mount could hide).
bool read_mount_points(std::vector<std::string>& points);

}  // namespace tolvmm::platform
