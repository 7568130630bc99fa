// Early writeback through sync_file_range on Linux; elsewhere only the stream is flushed.
#include "platform/writeback.h"

#ifdef __linux__
#include <fcntl.h>
#endif

namespace tolvmm::platform {

bool start_writeback(std::FILE* file, std::uint64_t from, std::uint64_t length) {
  if (std::fflush(file) != 0) return false;
#ifdef __linux__
  (void)::sync_file_range(::fileno(file), static_cast<off64_t>(from), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE);
#else
  (void)from;
  (void)length;
#endif
  return true;
}

}  // namespace tolvmm::platform
