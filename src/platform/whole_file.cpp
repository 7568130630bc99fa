// Writing a whole file through a replacement that is moved over it only when complete.
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/file_open.h"

namespace tolvmm::platform {
namespace {

bool write_contents(std::FILE* out, std::string_view contents, FileText form) {
#ifdef _WIN32
  if (form == FileText::text) {
    std::string lines;
    lines.reserve(contents.size() + contents.size() / 16);
    for (const char c : contents) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    return std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
  }
#else
  (void)form;
#endif
  return std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
}

}  // namespace

bool write_whole_file(const std::string& path, std::string_view contents, FileText form) {
  Replacement file;
  if (!open_replacement(path, file)) {
    errno = file.error;
    return false;
  }
  if (!write_contents(file.out, contents, form)) {
    const int error = errno != 0 ? errno : EIO;
    discard_replacement(file);
    errno = error;
    return false;
  }
  // A device has nothing to sync; flushing it on commit is what shows a failed write (/dev/full).
  if (commit_replacement(file)) return true;
  errno = file.error;
  return false;
}

}  // namespace tolvmm::platform
