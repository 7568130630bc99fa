// Writing a whole file through a replacement that is moved over it only when complete.
#include "platform/whole_file.h"

#include <cstdio>

#include "platform/file_open.h"

namespace platform {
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
  std::string final_path = path;
  std::string temp_path;
  std::FILE* out = open_replacement(final_path, temp_path);
  if (out == nullptr) return false;
  bool ok = write_contents(out, contents, form);
  // A device has nothing to sync; flushing it is what shows a failed write (/dev/full).
  ok = ok && (temp_path.empty() ? std::fflush(out) == 0 : sync_file(out));
  ok = (std::fclose(out) == 0) && ok;
  if (temp_path.empty()) return ok;
  ok = ok && replace_file(temp_path, final_path);
  if (!ok) remove_file(temp_path);
  return ok;
}

}  // namespace platform
