// tolvmm games: the games file of the games a List Menu run prepared, and its writing.
#include "cli/games_command.h"

#include <cerrno>
#include <cstdio>

#include "platform/error_text.h"
#include "platform/whole_file.h"

namespace tolvmm {

std::vector<GameLine> games_file_lines(const std::vector<GameFacts>& games) {
  std::vector<GameLine> lines;
  // One line per prepared game, in the order given; no games gives an empty list, not an error.
  for (const GameFacts& g : games) lines.push_back(GameLine{g.file, g.base_title});
  return lines;
}

bool write_games_output(const std::string& to, const std::string& text, const std::vector<RoleFile>& inputs) {
  if (to.empty()) {
    // Cleared so that an errno left by an earlier call is not printed as the reason; if it is
    // still 0 after a failure, EIO stands in.
    errno = 0;
    // The flush matters: fwrite may only fill stdout's buffer, and a full disk then shows first
    // here.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) {
      std::fprintf(stderr, "tolvmm: cannot write to standard output: %s\n",
                   platform::error_text(errno != 0 ? errno : EIO).c_str());
    }
    return written;
  }
  // Compared before anything is written, since afterwards the input would already be replaced.
  if (const char* role = same_file_role(to, inputs)) {
    std::fprintf(stderr, "tolvmm: not writing the games file to %s, it is %s\n", to.c_str(), role);
    return false;
  }
  errno = 0;
  if (!platform::write_whole_file(to, text, platform::FileText::bytes)) {
    std::fprintf(stderr, "tolvmm: cannot write %s: %s\n", to.c_str(),
                 platform::error_text(errno != 0 ? errno : EIO).c_str());
    return false;
  }
  return true;
}

}  // namespace tolvmm
