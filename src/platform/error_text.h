// The system's words for why a call failed.
#pragma once

#include <string>

namespace tolvmm::platform {

// The text strerror gives for an errno value, without its shared buffer.
std::string error_text(int error);

#ifdef _WIN32
// The errno value nearest to a Windows error code (GetLastError), for error_text.
int errno_from_windows(unsigned long code);
#endif

}  // namespace tolvmm::platform
