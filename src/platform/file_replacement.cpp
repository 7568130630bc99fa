// The end of a file that replaces another, the same on every system: synced, named, closed and moved over it, or
// closed and removed.
#include <cerrno>

#include "platform/file_open.h"
#include "platform/interrupt_cleanup.h"

namespace tolvmm::platform {

bool commit_replacement(Replacement& file) {
  if (file.out == nullptr) return false;
  file.error = 0;
  // The first failure's errno is the reason kept.
  const auto failed = [&file] {
    if (file.error == 0) file.error = errno != 0 ? errno : EIO;
    return false;
  };
  if (file.direct) {
    std::FILE* out = file.out;
    file.out = nullptr;
    const bool flushed = std::fflush(out) == 0 || failed();
    return (std::fclose(out) == 0 || failed()) && flushed;
  }
  // The data must be on disk before the file replaces the earlier one, or a crash could leave neither.
  bool ok = sync_file(file.out) || failed();
  if (ok && file.unnamed) {
    const InterruptsHeld held;
    ok = name_replacement(file) || failed();
  }
  if (ok) {
    std::FILE* out = file.out;
    file.out = nullptr;
    ok = std::fclose(out) == 0 || failed();
  }
  if (ok) {
    const InterruptsHeld held;
    ok = replace_file(file.temp_path, file.path) || failed();
    if (ok) {
      // While interrupts are still held: one that comes now finds the work in place.
      note_replacement_committed();
      untrack_temp_file(file.tracked);
      file.tracked = -1;
      file.temp_path.clear();
    }
  }
  if (!ok) discard_replacement(file);
  return ok;
}

bool discard_replacement(Replacement& file) {
  // A file without a name goes with its last descriptor.
  if (file.out != nullptr) std::fclose(file.out);
  file.out = nullptr;
  file.unnamed = false;
  bool removed = true;
  if (!file.temp_path.empty()) {
    const InterruptsHeld held;
    removed = remove_file(file.temp_path);
    untrack_temp_file(file.tracked);
    if (!removed) file.left_behind = file.temp_path;
  }
  file.tracked = -1;
  file.temp_path.clear();
  return removed;
}

}  // namespace tolvmm::platform
