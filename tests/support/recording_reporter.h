// A reporter for tests: the whole log text, and every typed event as one line of text, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"

namespace fixtures {

using tolvmm::AlertKind;
using tolvmm::GameFacts;
using tolvmm::SettingChange;
using tolvmm::SizeReport;
using tolvmm::SkipReason;

// Events read as "run_started 2", "game_prepared a.nes | title ... | ...", "progress 1/2 3004", "setting usesplash
// off", "part 2/3 /abs/menu-2.gba 5 games 40960", "problem warning cannot open splash image /abs/splash.bin: No such file or directory", "run_ended ok"; tests
// compare the whole list.
class RecordingReporter : public tolvmm::Reporter {
 public:
  void report(const tolvmm::Event& event) override;

  // Forgets everything recorded so far.
  void clear();

  std::string log;
  std::vector<std::string> events;
  std::vector<GameFacts> games;
  std::vector<SettingChange> changes;
};

// The game_prepared line RecordingReporter records for these facts.
std::string prepared_line(const GameFacts& game);

}  // namespace fixtures
