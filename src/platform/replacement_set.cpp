// Several replacements committed together: parked one by one as they are finished, then synced, named and moved.
#include "platform/replacement_set.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/interrupt_cleanup.h"
#include "platform/writeback.h"

namespace tolvmm::platform {

namespace {

int error_now() { return errno != 0 ? errno : EIO; }

// A second stream on the same open file, without a buffer; the first is closed.
bool reopen_unbuffered(std::FILE*& out) {
#ifdef _WIN32
  const int fd = ::_dup(::_fileno(out));
  std::FILE* again = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (again == nullptr && fd >= 0) ::_close(fd);
#else
  const int fd = ::dup(::fileno(out));
  std::FILE* again = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (again == nullptr && fd >= 0) ::close(fd);
#endif
  if (again == nullptr) return false;
  std::setvbuf(again, nullptr, _IONBF, 0);
  std::fclose(out);
  out = again;
  return true;
}

void discard_from(std::vector<Replacement>& files, std::size_t first) {
  for (std::size_t i = first; i < files.size(); ++i) discard_replacement(files[i]);
}

}  // namespace

bool park_replacement(Replacement& file) {
  if (file.out == nullptr) return false;
  file.error = 0;
  // The disk starts on it now; the sync that the commit makes first then has little left to wait for, and the run
  // goes on dealing the next part meanwhile.
  const bool flushed = file.direct ? std::fflush(file.out) == 0 : start_writeback(file.out, 0, 0);
  if (!flushed || !reopen_unbuffered(file.out)) {
    file.error = error_now();
    return false;
  }
  return true;
}

bool commit_replacements(std::vector<Replacement>& files, std::size_t& committed, std::size_t& failed, int& error) {
  committed = 0;
  failed = 0;
  error = 0;
  const auto fail = [&](std::size_t at, int why, std::size_t discard_first) {
    failed = at;
    error = why;
    discard_from(files, discard_first);
    return false;
  };
  // Every file on the disk before any replaces an earlier one.
  for (std::size_t i = 0; i < files.size(); ++i) {
    Replacement& f = files[i];
    if (f.out == nullptr) return fail(i, EBADF, 0);
    const bool synced = f.direct ? std::fflush(f.out) == 0 : sync_file(f.out);
    if (!synced) return fail(i, error_now(), 0);
  }
  const InterruptsHeld held;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Replacement& f = files[i];
    if (f.unnamed && !name_replacement(f)) return fail(i, error_now(), 0);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    Replacement& f = files[i];
    std::FILE* out = f.out;
    f.out = nullptr;
    if (std::fclose(out) != 0) return fail(i, error_now(), 0);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    Replacement& f = files[i];
    if (f.direct) {
      ++committed;
      continue;
    }
    if (!replace_file(f.temp_path, f.path)) return fail(i, error_now(), i);
    untrack_temp_file(f.tracked);
    f.tracked = -1;
    f.temp_path.clear();
    ++committed;
  }
  return true;
}

}  // namespace tolvmm::platform
