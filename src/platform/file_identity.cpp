// File identities on POSIX systems: device and inode number.
#include "platform/file_identity.h"

#ifndef _WIN32
#include <sys/stat.h>

namespace tolvmm::platform {

bool file_identity(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity.volume = static_cast<std::uint64_t>(st.st_dev);
  identity.index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

}  // namespace tolvmm::platform
#endif
