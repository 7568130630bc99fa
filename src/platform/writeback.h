// Early writeback: having the system start writing a file's data to the disk while the file is still being written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace tolvmm::platform {

// Flushes the stream and asks the system to start writing the given range of the file to the disk, without waiting
// for it; the final sync then has little left to wait for. Advisory: a range that cannot be written back now is left
// to that sync, which reports any failure. A no-op where the system has no such request (Windows).
bool start_writeback(std::FILE* file, std::uint64_t from, std::uint64_t length);

// The same requests made on a thread of its own: preparing the disk writes of a range takes the system a while, which
// the writing thread then spends on what comes next. Ranges that come while one is in hand are taken together. The
// file is never closed while its writeback runs: stop_writeback comes first (and when it goes away).
struct WritebackThread {
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  int fd = -1;                 // the file the thread was started for
  std::uint64_t from = 0;      // the range waiting for the thread; none while length is 0
  std::uint64_t length = 0;
  bool stopping = false;
  // The file the one being written will replace, if any: the thread first has the system drop what it caches of it,
  // which replacing it would otherwise do at the rename, on the writing thread (see drop_cached).
  std::string replaced;  // set before the thread starts, read by it only
  WritebackThread() = default;
  WritebackThread(const WritebackThread&) = delete;
  WritebackThread& operator=(const WritebackThread&) = delete;
  ~WritebackThread();
};

// Flushes the stream on the calling thread and hands the range to worker, started at the first request (where no
// thread can be started, or the system has no such request, start_writeback's work is done here). replaced names the
// file that file is to replace, for the thread to drop from the cache as it starts (empty for none). False when the
// flush failed.
bool request_writeback(WritebackThread& worker, std::FILE* file, std::uint64_t from, std::uint64_t length,
                       const std::string& replaced);
// Has the system drop the pages it caches of the regular file at path, when no other name leads to that file (its
// last name is about to go): only the cache is touched, never the file. Does nothing where that cannot be done.
void drop_cached(const std::string& path);
// Waits for the request in hand, drops any waiting (the final sync writes everything) and ends the thread. Safe to
// call at any point, and more than once.
void stop_writeback(WritebackThread& worker);

}  // namespace tolvmm::platform
