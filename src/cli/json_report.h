// tolvmm --json: the run's games, totals, changes and result gathered into one JSON document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/reporter.h"
#include "settings/settings.h"

namespace tolvmm {

// Records what a run reports and passes every call on to the front end's own reporter, which keeps the log (--log)
// and applies the changes (--save). No call throws: what cannot be recorded marks the report as failed instead.
class JsonReport : public Reporter {
 public:
  JsonReport(std::string command, Reporter& next) : command_(std::move(command)), next_(next) {}

  void report(const Event& event) override;
  bool cancelled() override { return next_.cancelled(); }
  // The front end takes a run that reached its end as failed all the same (a make whose ROM holds no game).
  void count_as_failed() { succeeded_ = false; }

  // The document, indented, ending in a newline; false (error says why) when it could not be made.
  bool document(std::string& out, std::string& error) const;
  // The document on out; false, with a line on stderr, when it could not be made or written whole.
  bool write(std::FILE* out) const;

 private:
  struct Game {
    std::string file;
    std::optional<GameFacts> facts;
    std::optional<SkipReason> skipped;
    std::vector<AlertKind> alerts;
  };
  template <typename F>
  void record(F&& f) noexcept;
  Game* current(const std::string& file);

  std::string command_;
  Reporter& next_;
  bool failed_ = false;
  std::string log_;
  std::optional<std::size_t> found_, left_out_;
  std::vector<Game> games_;
  std::vector<SettingChange> changes_;
  std::optional<SizeReport> size_;
  std::vector<std::string> left_behind_;
  std::vector<Problem> problems_;
  std::optional<std::pair<std::string, std::uint64_t>> rom_;
  std::vector<PartReport> parts_;
  bool succeeded_ = false;
};

}  // namespace tolvmm
