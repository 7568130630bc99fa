// What tolvmm says of a command line it cannot take: one line naming the option or argument and what is wrong with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace tolvmm {

// The line that follows each such message on standard error.
inline constexpr const char* kTryHelp = "Try 'tolvmm --help'";

// The most threads --jobs takes.
inline constexpr unsigned kMaxJobs = 1024;

// The first thing wrong with args (the arguments after the program's name), in tolvmm's words and without "tolvmm: ";
// empty when nothing is. app holds every option of the command line; its two positionals take the command (one of
// commands, or help) and, after help, the command asked about. The arguments are read as CLI11 reads them, so that
// whatever it refuses is named here, in the order the arguments come.
std::string argument_problem(const CLI::App& app, const std::vector<std::string>& args,
                             const std::vector<std::string>& commands);

// The value of --jobs N: true, with jobs set, for a whole number from 1 to kMaxJobs in decimal digits.
bool parse_jobs(std::string_view text, unsigned& jobs);

}  // namespace tolvmm
