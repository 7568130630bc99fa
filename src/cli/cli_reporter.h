// The command line's reporter: the log printed as it grows and kept, problems on standard error, the progress line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"
#include "cli/progress_line.h"
#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm {

// The log printed as it grows (unless quiet) and kept for --log; the changes a run makes go into the record that
// --save writes; when asked, the progress line on standard error. Once standard output fails, nothing more is printed
// and the reason is kept for the end.
class CliReporter : public Reporter {
 public:
  CliReporter(bool print, Settings& settings) : print_(print), settings_(settings) {}
  void report(const Event& event) override;

  const std::string& log_text() const { return log_.text(); }
  // The reason standard output failed, or 0.
  int print_error() const { return print_error_; }
  // Games prepared by List Menu or Make Rom (in a made ROM, its entries), and the alerts of Check Bad.
  std::size_t games() const { return games_; }
  int alerts() const { return alerts_; }

  // The parts of a split set the run reported: put in place by make, planned by size.
  std::vector<std::string> parts_written() const;

  void show_progress();

  // After a successful make, one line on standard error says where the ROM went, how big it is and what it holds;
  // one such line for each part of a split set.
  void report_made_rom() const;

 private:
  void print_log(std::string_view text);
  // "tolvmm: " and text on standard error, above the progress line.
  void print_error_line(const std::string& text);

  bool print_;
  Settings& settings_;
  LogText log_;
  int print_error_ = 0;
  std::size_t games_ = 0;
  int alerts_ = 0;
  std::string rom_path_;
  std::uint64_t rom_length_ = 0;
  std::vector<PartReport> parts_;
  std::optional<ProgressLine> progress_;
  bool progress_shares_terminal_ = false;
  std::size_t progress_total_ = 0;  // the games the run takes up, and the place of the one it is at
  std::size_t progress_place_ = 0;
};

}  // namespace tolvmm
