// What tolvmm --help prints: the commands, the options, the exit statuses.
#pragma once

// The whole text, LF line ends. The README's usage block is this text, and a test holds them together.
namespace tolvmm {

const char* usage_text();

}  // namespace tolvmm
