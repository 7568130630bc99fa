// Removing the temporary files of an interrupted run on POSIX systems: signal handlers over a fixed table of names.
#include "platform/interrupt_cleanup.h"

#ifndef _WIN32
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tolvmm::platform {
namespace {

// A run writes one output at a time, or holds every part of a split set (at most one a game of a full menu of 4096)
// until the last is done; a few records more leave room for a front end that saves a file meanwhile. A record
// nobody fills costs no memory: its pages are never written.
constexpr int kRecords = 4096 + 4;

enum : int { kFree, kFilling, kReady };

struct Record {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the records without locks");

Record g_records[kRecords];
std::atomic<int> g_end{static_cast<int>(InterruptEnd::ExitStatus)};
// Set once a replacement has been moved into place: see note_replacement_committed.
std::atomic<bool> g_committed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flag without locks");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlink, signal, raise, _exit.
void on_interrupt(int signal) {
  const int saved_errno = errno;
  // The work is in place: the program goes on to its end, as a completed run.
  if (g_committed.load() && g_end.load() == static_cast<int>(InterruptEnd::ExitStatus)) return;
  for (Record& r : g_records) {
    if (r.state.load() == kReady) ::unlink(r.path);
  }
  if (g_end.load() == static_cast<int>(InterruptEnd::ExitStatus)) ::_exit(128 + signal);
  // Delivered again, with the default action, the moment the handler returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = saved_errno;
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

void install_interrupt_cleanup(InterruptEnd end) {
  g_end.store(static_cast<int>(end));
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_mask = interrupt_set();
  // A handler that returns (after the commit point) lets a write it came in the middle of go on.
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) {
    struct sigaction old {};
    // A signal ignored at start (a run under nohup) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  // A write past the file-size limit (ulimit -f) then fails with EFBIG and takes the failure path of any write,
  // instead of ending the program with a partial file beside the output.
  ::signal(SIGXFSZ, SIG_IGN);
}

void note_replacement_committed() { g_committed.store(true); }

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = interrupt_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int track_temp_file(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kRecords; ++i) {
    int expected = kFree;
    if (!g_records[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_records[i].path, path, length + 1);
    g_records[i].state.store(kReady);
    return i;
  }
  return -1;
}

void untrack_temp_file(int record) {
  if (record < 0 || record >= kRecords) return;
  g_records[record].state.store(kFree);
}

}  // namespace tolvmm::platform
#endif
