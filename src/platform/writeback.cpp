// Early writeback through sync_file_range on Linux, on the caller's thread or one of its own; elsewhere only the
// stream is flushed.
#include "platform/writeback.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>
#include <system_error>

namespace tolvmm::platform {

#ifdef __linux__
namespace {

// Starts the writing without waiting for it to reach the disk; a length of 0 means up to the end
// of the file. The result is dropped, as this is only a head start and no sync.
void write_back(int fd, std::uint64_t from, std::uint64_t length) {
  (void)::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

void serve(WritebackThread& worker) {
  if (!worker.replaced.empty()) drop_cached(worker.replaced);
  std::unique_lock<std::mutex> held(worker.lock);
  for (;;) {
    worker.wake.wait(held, [&worker] { return worker.stopping || worker.length > 0; });
    // Stopping wins over a pending range, which is then not started from here.
    if (worker.stopping) return;
    const std::uint64_t from = worker.from;
    const std::uint64_t length = worker.length;
    // Taken and cleared under the lock, so a request that comes during the unlocked write begins a
    // fresh range.
    worker.length = 0;
    held.unlock();
    write_back(worker.fd, from, length);
    held.lock();
  }
}

}  // namespace
#endif

bool start_writeback(std::FILE* file, std::uint64_t from, std::uint64_t length) {
  if (std::fflush(file) != 0) return false;
#ifdef __linux__
  write_back(::fileno(file), from, length);
#else
  (void)from;
  (void)length;
#endif
  return true;
}

void drop_cached(const std::string& path) {
#ifdef __linux__
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // A file with a second hard link keeps its cached pages, since it lives on under the other name.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
#else
  (void)path;
#endif
}

WritebackThread::~WritebackThread() { stop_writeback(*this); }

bool request_writeback(WritebackThread& worker, std::FILE* file, std::uint64_t from, std::uint64_t length,
                       const std::string& replaced) {
  if (std::fflush(file) != 0) return false;
#ifdef __linux__
  const int fd = ::fileno(file);
  // The thread reads fd without the lock, so it has to end before another descriptor is stored.
  if (worker.thread.joinable() && worker.fd != fd) stop_writeback(worker);
  if (!worker.thread.joinable()) {
    worker.fd = fd;
    worker.length = 0;
    worker.stopping = false;
    worker.replaced = replaced;
    try {
      worker.thread = std::thread(serve, std::ref(worker));
    } catch (const std::system_error&) {
      // Without a thread the caller starts the writing itself; the next request tries for a thread
      // again.
      write_back(fd, from, length);
      return true;
    }
  }
  {
    const std::lock_guard<std::mutex> held(worker.lock);
    if (worker.length == 0) {
      worker.from = from;
      worker.length = length;
    } else {
      // Stretches the pending range to the new end: 100 bytes pending from 0 and 50 more from 100
      // make 150. This relies on requests moving forward through the file.
      worker.length = from + length - worker.from;
    }
  }
  worker.wake.notify_one();
#else
  (void)worker;
  (void)from;
  (void)length;
  (void)replaced;
#endif
  return true;
}

void stop_writeback(WritebackThread& worker) {
  if (!worker.thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> held(worker.lock);
    worker.stopping = true;
  }
  worker.wake.notify_one();
  // Once joined, the thread no longer uses the descriptor, so the file can be closed.
  worker.thread.join();
  worker.fd = -1;
  worker.length = 0;
}

}  // namespace tolvmm::platform
