// The progress and end-of-run texts of the run strip.
#include "ui/run_strip_text.h"

#include <cstdio>

namespace tolvmm::ui {

RunEnd run_end_of(bool succeeded, bool cancel_asked) {
  if (succeeded) return RunEnd::Done;
  return cancel_asked ? RunEnd::Cancelled : RunEnd::Failed;
}

std::string progress_text(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  char text[96];
  if (bytes_written > 0)
    std::snprintf(text, sizeof text, "%zu of %zu games, %.1f MiB written", done, total,
                  static_cast<double>(bytes_written) / (1024.0 * 1024.0));
  else
    std::snprintf(text, sizeof text, "%zu of %zu games", done, total);
  return text;
}

std::string run_end_text(RunEnd end, std::size_t done, std::size_t total, std::uint64_t bytes_written,
                         std::size_t parts) {
  const char* word = end == RunEnd::Done ? "Done" : end == RunEnd::Cancelled ? "Cancelled" : "Failed";
  if (total == 0) return word;
  const std::size_t games = end == RunEnd::Done ? total : done;
  // The parts in place of the bytes, which the log gives part by part: the strip keeps to one short line.
  if (parts > 0)
    return std::string(word) + ": " + progress_text(games, total, 0) + ", " + std::to_string(parts) +
           (parts == 1 ? " menu ROM" : " menu ROMs");
  return std::string(word) + ": " + progress_text(games, total, bytes_written);
}

}  // namespace tolvmm::ui
