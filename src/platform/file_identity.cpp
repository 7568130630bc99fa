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

bool same_new_file(const std::string& a, const std::string& b) {
  struct stat st {};
  // lstat does not follow links, so a link that leads nowhere counts as something there and the
  // answer is false.
  if (::lstat(a.c_str(), &st) == 0 || ::lstat(b.c_str(), &st) == 0) return false;
  const std::size_t a_slash = a.rfind('/');
  const std::size_t b_slash = b.rfind('/');
  const std::string a_name = a_slash == std::string::npos ? a : a.substr(a_slash + 1);
  const std::string b_name = b_slash == std::string::npos ? b : b.substr(b_slash + 1);
  // A path that ends in a slash, such as "d/", leaves no name to compare.
  if (a_name.empty() || a_name != b_name) return false;
  FileIdentity a_folder, b_folder;
  // The prefix keeps its slash, so "/x" is looked up in "/" and not in an empty path; "x" and
  // "./x" both come to the current folder and match.
  return file_identity(a_slash == std::string::npos ? "." : a.substr(0, a_slash + 1), a_folder) &&
         file_identity(b_slash == std::string::npos ? "." : b.substr(0, b_slash + 1), b_folder) &&
         a_folder == b_folder;
}

}  // namespace tolvmm::platform
#endif
