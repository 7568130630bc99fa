// Folder listing on POSIX systems.
#include "platform/dir_list.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tolvmm::platform {

bool list_dir(const std::string& folder, const std::function<bool(const DirEntry&)>& visit) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = std::string(name);
    struct stat st {};
    if (::fstatat(dir_fd, e->d_name, &st, 0) == 0) {
      if (S_ISDIR(st.st_mode)) {
        entry.kind = EntryKind::Directory;
      } else if (S_ISREG(st.st_mode)) {
        entry.kind = EntryKind::File;
        entry.size = static_cast<std::uint64_t>(st.st_size);
      } else {
        entry.kind = EntryKind::Other;
      }
    } else {
      // A link that leads nowhere stays a file, so that opening it reports the fault.
      entry.kind = EntryKind::File;
    }
    if (!visit(entry)) break;
  }
  ::closedir(dir);
  return true;
}

}  // namespace tolvmm::platform
#endif
