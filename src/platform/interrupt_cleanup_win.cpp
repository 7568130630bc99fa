// Removing the temporary files of an interrupted run on Windows: a console control handler over a table of names.
#include "platform/interrupt_cleanup.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/utf16.h"

namespace tolvmm::platform {
namespace {

// As on POSIX systems: one output, or every part of a split set (at most 4096), and a few more.
constexpr int kRecords = 4096 + 4;

// The handler runs on a thread of its own, so a lock is enough: it waits while a file is created and tracked, and
// keeps the lock while the process ends.
SRWLOCK g_lock = SRWLOCK_INIT;
std::wstring g_records[kRecords];
bool g_used[kRecords] = {};

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  ::AcquireSRWLockExclusive(&g_lock);
  // The file is open (shared for deletion): it goes when the process ends and its handles close.
  for (int i = 0; i < kRecords; ++i) {
    if (g_used[i]) ::DeleteFileW(g_records[i].c_str());
  }
  // The next handler, the system's, ends the process as the event would have.
  return FALSE;
}

}  // namespace

void install_interrupt_cleanup(InterruptEnd) { ::SetConsoleCtrlHandler(on_console_event, TRUE); }

// The console's events end the process as before: Windows gives them no way to wait for the end of a run.
void note_replacement_committed() {}

InterruptsHeld::InterruptsHeld() { ::AcquireSRWLockExclusive(&g_lock); }

InterruptsHeld::~InterruptsHeld() { ::ReleaseSRWLockExclusive(&g_lock); }

int track_temp_file(const char* path) {
  const std::wstring wide = to_utf16(path);
  for (int i = 0; i < kRecords; ++i) {
    if (g_used[i]) continue;
    g_records[i] = wide;
    g_used[i] = true;
    return i;
  }
  return -1;
}

void untrack_temp_file(int record) {
  if (record < 0 || record >= kRecords) return;
  g_used[record] = false;
}

}  // namespace tolvmm::platform
#endif
