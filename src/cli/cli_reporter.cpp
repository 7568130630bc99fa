// The command line's reporter: each event of a run printed, counted or kept.
#include "cli/cli_reporter.h"

#include <cerrno>
#include <cstdio>

#include "platform/command_line.h"
#include "platform/path_rules.h"

namespace tolvmm {

namespace {

// Prints a message with plain line ends; false, with errno set, when standard output takes it not whole.
bool print_message(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
    out += message[i];
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
}

}  // namespace

void CliReporter::report(const Event& event) {
  visit_event(
      event, [&](const LogMessage& e) { print_log(e.text); },
      [&](const SettingChanged& e) { apply_change(settings_, e.change); },
      // The reason the log does not give, also when quiet: "tolvmm: cannot read folder /nope/roms: No such file or
      // directory", and for a run that goes on, "tolvmm: warning: cannot open splash image ...".
      [&](const ProblemMet& e) {
        const Problem& p = e.problem;
        print_error_line(std::string(p.kind == ProblemKind::Warning ? "warning: " : "") + p.line);
      },
      [&](const FileLeftBehind& e) { print_error_line("unable to remove " + platform::message_path(e.path)); },
      [&](const RunStarted& e) {
        progress_total_ = e.games;
        progress_place_ = 0;
      },
      [&](const GameFound& e) {
        if (progress_) progress_->show(++progress_place_, progress_total_, e.file);
      },
      [&](const RunEnded&) {
        if (progress_) progress_->clear();
      },
      [&](const GamePrepared&) { ++games_; }, [&](const AlertRaised&) { ++alerts_; },
      [&](const RomWritten& e) {
        rom_path_ = e.path;
        rom_length_ = e.length;
      },
      [&](const PartWritten& e) { parts_.push_back(e.part); },
      // The log tells of these; the progress line follows the games found.
      [](const GameSkipped&) {}, [](const Progress&) {}, [](const SizeReported&) {}, [](const RunCancelled&) {});
}

void CliReporter::print_log(std::string_view text) {
  log_.message(text);
  if (!print_ || print_error_ != 0) return;
  // A log line printed on the terminal that shows the progress line goes above it.
  if (progress_ && progress_shares_terminal_) progress_->clear();
  if (!print_message(text)) print_error_ = errno != 0 ? errno : EIO;
  if (progress_ && progress_shares_terminal_) progress_->redraw();
}

std::vector<std::string> CliReporter::parts_written() const {
  std::vector<std::string> paths;
  for (const PartReport& part : parts_) paths.push_back(part.path);
  return paths;
}

void CliReporter::show_progress() {
  progress_.emplace(stderr, platform::terminal_columns(stderr));
  progress_shares_terminal_ = platform::is_terminal(stdout) && platform::is_terminal(stderr);
}

void CliReporter::report_made_rom() const {
  const auto wrote = [](const std::string& path, std::uint64_t length, std::size_t games) {
    const std::string line = "tolvmm: wrote " + platform::message_path(path) + ": " + std::to_string(length) +
                             " bytes, " + std::to_string(games) + (games == 1 ? " game\n" : " games\n");
    std::fputs(line.c_str(), stderr);
  };
  if (parts_.empty()) {
    wrote(rom_path_, rom_length_, games_);
    return;
  }
  for (const PartReport& part : parts_) wrote(part.path, part.bytes, part.games);
}

void CliReporter::print_error_line(const std::string& text) {
  if (progress_) progress_->clear();
  std::fputs(("tolvmm: " + text + "\n").c_str(), stderr);
  if (progress_) progress_->redraw();
}

}  // namespace tolvmm
