// Files by their UTF-8 names: opening, removing, replacing, and the output that replaces a file only when finished.
#pragma once

#include <cstdio>
#include <string>

namespace tolvmm::platform {

// std::fopen for a UTF-8 name, with fopen's modes; on Windows the name reaches the system as UTF-16, and "w" and "r"
// are text mode there (CR LF line ends).
std::FILE* open_file(const std::string& path, const char* mode);

// Opens path for binary reading only when it is a regular file (a link to one is fine), never blocking: a FIFO, a
// device, a socket or a folder gives nullptr, and so does a file that cannot be opened. not_regular tells the two
// apart: true when something is at path but it is not a regular file; otherwise errno says why it did not open (read it
// before any other call).
std::FILE* open_regular_file(const std::string& path, bool& not_regular);
inline std::FILE* open_regular_file(const std::string& path) {
  bool not_regular = false;
  return open_regular_file(path, not_regular);
}

// The file that writing path through a replacement writes: path itself, or on POSIX systems the end of the chain of
// links at path, whether that end exists yet or not (a link to "dotfiles/tolvmmw.ini" leads there before the file is
// made). False, with errno set (ELOOP for a chain that does not end), when the chain cannot be followed.
bool replaced_path(const std::string& path, std::string& target);

// True when path names no file afterwards: removed, or gone already. False when the file could not be removed.
bool remove_file(const std::string& path);

// Moves from over to in one step: to names either what it named before or the whole new file, never a part.
bool replace_file(const std::string& from, const std::string& to);

// Flushes the stream and has the system write the file's data to the disk.
bool sync_file(std::FILE* file);

// A file being written to replace another only once it is finished, from open_replacement to commit_replacement or
// discard_replacement: until then the file it replaces keeps its old content.
struct Replacement {
  std::FILE* out = nullptr;
  std::string path;       // the file replaced: the name given, or on POSIX systems the file a link there leads to
  std::string temp_path;  // the new file's name, beside path; empty while it has none
  bool direct = false;    // path names a device or pipe (/dev/null, NUL), written as it is: never replaced or removed
  bool unnamed = false;   // the new file has no name until commit (Linux), so a killed process leaves nothing
  int tracked = -1;       // the interrupt record of temp_path (platform/interrupt_cleanup), or -1
  std::string left_behind;  // a new file that discard_replacement could not remove, for the caller to tell of
  int error = 0;  // the errno value of the step that made open_replacement or commit_replacement fail
};

// Whether the new file may be made without a name; tests ask for the named file that other systems get.
enum class ReplacementName { UnnamedWherePossible, Named };

// Opens ("wb") the file that is to replace path. Where the system allows (Linux, O_TMPFILE) it has no name at all while
// it is written; elsewhere it is a new file of a short unique name (".tolvmm-" and six characters) in path's folder,
// removed should the run be interrupted. When path names something that is not a regular file, that is opened itself
// (direct). On POSIX systems a link at path is followed to the end of its chain (replaced_path), which the new file
// replaces or, when nothing is there yet, becomes; the new file gets the permissions of the one it replaces. False
// (file.out nullptr, file.error saying why) when nothing could be opened.
bool open_replacement(const std::string& path, Replacement& file,
                      ReplacementName naming = ReplacementName::UnnamedWherePossible);

// Flushes, syncs the data to the disk, closes and moves the new file over path in one step (a device is flushed and
// closed only). False (file.error saying why) when any of that failed; the new file is then discarded, and path is as
// it was.
bool commit_replacement(Replacement& file);

// Closes and removes the new file; path is left as it was. Safe to call at any point, and more than once. False when
// the new file has a name that could not be removed: it is then left_behind.
bool discard_replacement(Replacement& file);

// A step of commit_replacement, with interrupts held: gives an unnamed new file its temporary name beside path and
// tracks it. False when that fails, and on systems that make no unnamed files.
bool name_replacement(Replacement& file);

}  // namespace tolvmm::platform
