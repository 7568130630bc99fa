// Folder listing on POSIX systems.
#include "platform/dir_list.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tolvmm::platform {

namespace {

// The kind the folder itself tells, where it tells one; a link, or an entry of a file system that keeps no kinds, is
// looked up (through the link).
EntryKind kind_of(int dir_fd, const dirent& e) {
#ifdef _DIRENT_HAVE_D_TYPE
  switch (e.d_type) {
    case DT_REG:
      return EntryKind::File;
    case DT_DIR:
      return EntryKind::Directory;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return EntryKind::Other;
    default:
      break;
  }
#endif
  struct stat st {};
  // A link that leads nowhere stays a file, so that opening it reports the fault.
  if (::fstatat(dir_fd, e.d_name, &st, 0) != 0) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

}  // namespace

bool list_dir(const std::string& folder, const std::function<bool(const DirEntry&)>& visit) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = std::string(name);
    entry.kind = kind_of(dir_fd, *e);
#ifdef _DIRENT_HAVE_D_TYPE
    if (e->d_type == DT_REG) entry.inode = static_cast<std::uint64_t>(e->d_ino);
#endif
    if (!visit(entry)) break;
  }
  ::closedir(dir);
  return true;
}

}  // namespace tolvmm::platform
#endif
