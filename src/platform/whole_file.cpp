// Writing a whole file through a replacement that is moved over it only when complete.
#include "platform/whole_file.h"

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
  if (!open_replacement(path, file)) return false;
  if (!write_contents(file.out, contents, form)) {
    discard_replacement(file);
    return false;
  }
  // A device has nothing to sync; flushing it on commit is what shows a failed write (/dev/full).
  return commit_replacement(file);
}

}  // namespace tolvmm::platform
