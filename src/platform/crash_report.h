// The report of a program that ends on a fault of its own: an exception nothing caught, std::terminate, a crash.
#pragma once

namespace tolvmm::platform {

// The exit status of a program ended that way: no status the program gives otherwise (0 to 3, 128 + a signal).
inline constexpr int kExitInternalError = 70;

// On Windows, a C++ exception that escapes, a call of std::terminate, or a fault of the system's kind (an access
// violation, a stack overflow, any exception raised and never handled), on any thread, puts one line on standard error
// that names it ("tolvmm: internal error: ...") and ends the process with kExitInternalError at once. Without it the
// process would end with the exception's code, which Wine cuts to its low byte (0xC0000001 becomes 1), or with
// the C runtime's 3, and perhaps no word. A front end calls it once, at its start, with the name it prints. Elsewhere
// it does nothing: the system already reports such an end (a signal, the C++ library's message).
void install_crash_report(const char* program);

}  // namespace tolvmm::platform
