// The report of a program ended by a fault, on POSIX systems: the system's own (the signal, the C++ library's words).
#include "platform/crash_report.h"

#ifndef _WIN32
namespace tolvmm::platform {

void install_crash_report(const char*) {}

}  // namespace tolvmm::platform
#endif
