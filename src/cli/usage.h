// What tolvmm --help and tolvmm help COMMAND print: the commands, their options, the exit statuses.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvmm {

// The commands that run an action, in the order the help lists them. "help" is a command too, of its own kind.
inline constexpr std::array<std::string_view, 5> kCommands = {"list", "menu", "check", "make", "size"};
inline constexpr std::string_view kHelpCommand = "help";

// No line of the help is wider, so that it reads whole on the smallest terminal.
inline constexpr std::size_t kHelpColumns = 80;

// The whole help, LF line ends: every command and every option. The README's usage block is this text, and a test
// holds them together.
const std::string& usage_text();

// One command's help: what it does, the options that change what it does, those of every command, its exit statuses.
// Empty when command is none of kCommands.
std::string command_usage(std::string_view command);

}  // namespace tolvmm
