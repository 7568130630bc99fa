// Removing the temporary files of a run that is interrupted (Ctrl+C, a terminal closing, a polite kill).
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace tolvmm::platform {

// How the program ends once the temporary files are gone: with exit status 128 + the signal's number, as a shell
// reports an interrupted command, or killed by the signal itself, as though no handler had been there. On Windows
// the console's events (Ctrl+C, Ctrl+Break, closing it) end the process as they would without one, either way.
enum class InterruptEnd { ExitStatus, Signal };

// Installs the handlers of SIGINT, SIGTERM and SIGHUP (the console's events on Windows). A front end calls it once,
// at its start; without it, a signal ends the program in the system's default way and the tracked files stay. SIGXFSZ
// is ignored from then on, so that a write past a file-size limit fails (EFBIG) rather than ending the program.
//
// With InterruptEnd::ExitStatus, the first replacement moved into place (note_replacement_committed) is the commit
// point of the program's work: an interrupt before it removes the tracked files and ends the program, one after it
// does nothing at all, and the program finishes as a completed run.
//
// The tracked names below are the one piece of process-wide mutable state outside the front ends: a signal handler
// reaches nothing else. They are fixed-size records written with atomics, so the handler can read them at any moment.
void install_interrupt_cleanup(InterruptEnd end);

// Interrupts wait while one of these lives (on the calling thread), so a file cannot be created without being
// tracked, or renamed without being untracked, in between.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
#ifndef _WIN32
  sigset_t saved_;  // the thread's mask before, put back at the end
#endif
};

// Both are called while an InterruptsHeld lives.
// Records a file for the handlers to remove; the record's number, or -1 when the name is too long or every record is
// taken (the file then stays behind an interrupt, as it would without a handler).
int track_temp_file(const char* path);
// Forgets the record (a negative number is ignored); call it once the file is removed or renamed.
void untrack_temp_file(int record);
// Tells the handlers that a file has just replaced another (POSIX systems; nothing on Windows): see
// install_interrupt_cleanup.
void note_replacement_committed();

}  // namespace tolvmm::platform
