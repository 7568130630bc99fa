// The full path of the running program.
#pragma once

#include <string>

namespace tolvmm::platform {

// Empty when the system cannot tell.
std::string program_path();

}  // namespace tolvmm::platform
