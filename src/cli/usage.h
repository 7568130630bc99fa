// What tolvmm --help and tolvmm help COMMAND print: the commands, their options, the exit statuses.
#pragma once

#include <string>
#include <string_view>

namespace tolvmm {

// The command that prints the help; the others run an action.
inline constexpr std::string_view kHelpCommand = "help";

// The whole help, LF line ends: every command and every option. The README's usage block is this text, and a test
// holds them together.
const std::string& usage_text();

// One command's help: what it does, the options that change what it does, those of every command, its exit statuses.
// Empty when command is none of the commands that run an action.
std::string command_usage(std::string_view command);

}  // namespace tolvmm
