// The parts of a Make Rom run that splits its set: each finished part waits, synced, until the last is done, and then
// all are moved into place together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/menu_split.h"
#include "builder/menu_writer.h"
#include "builder/run_pass.h"
#include "builder/same_file.h"
#include "platform/file_open.h"

namespace tolvmm {

// What no menu ROM of the run, whole or a part, may be written over: the inputs of Make Rom and, when the run takes
// its games from a games file, that file.
std::vector<RoleFile> menu_rom_inputs(const Run& run);

class MenuParts {
 public:
  // After writer_start made the first part: its length without games.
  void started(const MenuWriter& writer) { base_ = writer.length; }
  // Before the entry of a game whose image has size bytes. NewPart: the part in hand is finished and the writer holds
  // a new one (the caller numbers from 1 again), unless ok is false, a failure logged that ends the run. Skip: the
  // game fits no part; it has been logged and reported as skipped. A device written directly is never split.
  PartStep before_entry(Run& run, MenuWriter& writer, const std::string& name, std::uint32_t size, bool& ok);
  // An entry was added to the part in hand.
  void added() { ++games_; }
  // Whether the set has been split (a first part is finished).
  bool split() const { return !done_.empty(); }
  // The bytes of the finished parts, for the run's progress.
  std::uint64_t finished_bytes() const { return finished_bytes_; }
  // The end of a split run: the part in hand finished, every part checked to be no input, moved into place together
  // and told of, then the last line. False, with every part discarded unless some were moved already (the log names
  // those), when any step fails.
  bool finish(Run& run, MenuWriter& writer);
  // Discards every finished part.
  void abort(Reporter& reporter);

 private:
  bool end_part(Run& run, MenuWriter& writer);
  // The name the log and the messages give part index: romfile as configured, with the part's number.
  static std::string configured_name(const Run& run, std::size_t index);

  std::uint64_t base_ = 0;
  std::size_t games_ = 0;    // in the part in hand
  std::size_t skipped_ = 0;  // games that fit no part
  std::uint64_t finished_bytes_ = 0;
  std::string romfile_path_;  // the file romfile leads to, beside which the parts go
  std::vector<platform::Replacement> done_;
  std::vector<std::size_t> games_of_;
  std::vector<std::uint64_t> bytes_of_;
};

}  // namespace tolvmm
