// Regular files for positioned reads on Windows: the stream open_regular_file opens, and its handle.
#include "platform/regular_file.h"

#ifdef _WIN32
#include "platform/file_info.h"
#include "platform/file_open.h"

namespace tolvmm::platform {

RegularOpen open_regular(const std::string& path, RegularFile& file) {
  close_regular(file);
  bool not_regular = false;
  std::FILE* stream = open_regular_file(path, not_regular);
  if (stream == nullptr) return not_regular ? RegularOpen::NotRegular : RegularOpen::Failed;
  std::uint64_t length = 0;
  ReadHandle handle;
  if (!open_file_length(stream, length) || !read_handle_of(stream, handle)) {
    std::fclose(stream);
    return RegularOpen::NotRegular;
  }
  file.stream = stream;
  file.handle = handle;
  file.length = length;
  return RegularOpen::Opened;
}

void close_regular(RegularFile& file) {
  if (file.stream != nullptr) std::fclose(file.stream);
  file = RegularFile{};
}

std::size_t read_once(ReadHandle handle, void* buffer, std::size_t size, std::uint64_t at, bool& failed) {
  // ReadFile gives a disk file's bytes in one call however many are asked for, up to its end.
  return read_at(handle, buffer, size, at, failed);
}

}  // namespace tolvmm::platform
#endif
