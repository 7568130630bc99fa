// Every action on the same folders with one thread and with eight: the same log, events, ROM bytes and exit status,
// on the paths that succeed and on those that fail, and no file left open.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/run_action.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"
#include "support/run_folder.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;

struct Outcome {
  bool ok = false;
  std::string log;
  std::vector<std::string> events;
  Bytes rom;
  std::size_t descriptors_left = 0;  // open after the run, beyond those open before it
};

struct CliOutcome {
  int status = -1;
  std::string out;
  Bytes rom;
};

// Answers "cancel" from the given poll on (counting from 1).
class CancellingReporter : public fixtures::RecordingReporter {
 public:
  explicit CancellingReporter(int from_poll) : from_poll_(from_poll) {}
  bool cancelled() override { return ++polls_ >= from_poll_; }

 private:
  int from_poll_;
  int polls_ = 0;
};

// As many workers as the jobs allow, however few the games: the orderings of many workers are what is compared.
RunOptions many_workers(unsigned jobs) {
  RunOptions options{{}, jobs};
  options.games_per_worker = 1;
  return options;
}

const Action kModes[] = {Action::ListRoms, Action::ListMenu, Action::CheckBad, Action::MakeRom, Action::CheckSize};
const char* const kCommands[] = {"list", "menu", "check", "make", "size"};

class RunJobsTest : public RunFolderTest {
 protected:
  void SetUp() override {
    RunFolderTest::SetUp();
    name_files_in_dir();
    settings.number = true;
    fixtures::write_file(settings.emulator_image, fixtures::make_bytes(3001, 5));
    std::string list = "- Sprite following Variables\r\n";
    // Thirty games of every kind the walk meets, in an order the workers finish out of: large and small, loose and
    // zipped (stored and deflated), known to the list and not.
    fixtures::write_mixed_games(roms, 30, 1000, [&list](int i, const std::string& name, const Bytes& image) {
      if (i % 4 != 0) {
        list += fixtures::crc_hex_after_header(image) + "|" + name + (i % 10 == 1 ? " [b1]" : "") + "|" +
                std::to_string(i) + "|" + std::to_string(i * 2) + "\r\n";
      }
    });
    fixtures::write_text(settings.varsfile, list);
    // What is skipped, with a message and without: no iNES image, no archive, a claim no cartridge holds, a member
    // whose bytes do not match its CRC.
    fixtures::write_file(roms + "/Game 10 notes.nes", Bytes(300, 7));
    fixtures::write_file(roms + "/Game 08 junk.zip", fixtures::make_bytes(500, 3));
    const Bytes huge = fixtures::zip_with_claim("huge.nes", fixtures::make_ines(0, 1, 0, 9), std::uint64_t{40} << 20);
    fixtures::write_file(roms + "/Game 15 huge.zip", huge);
    const Bytes bad = fixtures::make_ines(0, 2, 0, 77);
    Bytes archive = fixtures::zip_with_claim("bad.nes", bad, bad.size());
    const auto at = std::search(archive.begin(), archive.end(), bad.begin() + 1000, bad.begin() + 1032);
    ASSERT_NE(at, archive.end());
    *at ^= 0x5A;
    fixtures::write_file(roms + "/Game 22 bad crc.zip", archive);
  }

  // The ROM of the run before, gone; an output outside the test's folder (a device) is never touched.
  void remove_rom() const {
    if (settings.romfile.rfind(dir.path(), 0) == 0) std::remove(settings.romfile.c_str());
  }

  Outcome run_in_process(Action mode, unsigned jobs) {
    remove_rom();
    reporter.clear();
    const std::size_t before = fixtures::open_descriptor_count();
    Outcome o;
    o.ok = run_action(mode, settings, reporter, many_workers(jobs));
    const std::size_t after = fixtures::open_descriptor_count();
    o.descriptors_left = after > before ? after - before : 0;
    o.log = reporter.log;
    o.events = reporter.events;
    if (settings.romfile.rfind(dir.path(), 0) == 0 && fixtures::file_exists(settings.romfile)) {
      o.rom = fixtures::read_file(settings.romfile);
    }
    return o;
  }

  CliOutcome run_cli(const std::string& command, unsigned jobs) {
    remove_rom();
    // An empty settings file: every file is named on the command line (one named with --ini must exist).
    fixtures::write_text(dir.file("empty.ini"), "");
    std::vector<std::string> args = {command, "--ini", dir.file("empty.ini"), "--roms", roms, "--emulator",
                                     settings.emulator_image, "--out", settings.romfile, "--vars", settings.varsfile,
                                     "--number", "--jobs", std::to_string(jobs)};
    const fixtures::CliResult r = fixtures::run_cli(args);
    CliOutcome o{r.status, r.out, {}};
    if (settings.romfile.rfind(dir.path(), 0) == 0 && fixtures::file_exists(settings.romfile)) {
      o.rom = fixtures::read_file(settings.romfile);
    }
    return o;
  }

  // Every action, in process and through tolvmm, once with one thread and once with eight; each pair alike.
  void expect_same_with_one_and_eight_threads(const std::string& expected_in_log) {
    bool seen = false;
    for (const Action mode : kModes) {
      SCOPED_TRACE(static_cast<int>(mode));
      const Outcome one = run_in_process(mode, 1);
      const Outcome eight = run_in_process(mode, 8);
      EXPECT_EQ(one.ok, eight.ok);
      EXPECT_EQ(one.log, eight.log);
      EXPECT_EQ(one.events, eight.events);
      EXPECT_EQ(one.rom, eight.rom);
      EXPECT_EQ(one.descriptors_left, 0u);
      EXPECT_EQ(eight.descriptors_left, 0u);
      seen = seen || one.log.find(expected_in_log) != std::string::npos;
    }
    for (const char* command : kCommands) {
      SCOPED_TRACE(command);
      const CliOutcome one = run_cli(command, 1);
      const CliOutcome eight = run_cli(command, 8);
      // The run itself, not a refusal of its options.
      EXPECT_NE(one.status, 2);
      EXPECT_EQ(one.status, eight.status);
      EXPECT_EQ(one.out, eight.out);
      EXPECT_EQ(one.rom, eight.rom);
    }
    // The case really took the path it is about.
    EXPECT_TRUE(seen) << expected_in_log;
  }
};

TEST_F(RunJobsTest, AFolderOfEveryKindGivesTheSameRunWhateverTheThreads) {
  expect_same_with_one_and_eight_threads("Unable to read Game 22 bad crc.zip, skipping\r\n");
  // The bytes compared are those of a whole menu ROM.
  const Outcome made = run_in_process(Action::MakeRom, 8);
  EXPECT_TRUE(made.ok) << made.log;
  EXPECT_GT(made.rom.size(), 30u * 16384);
}

// A list of several MiB, whose entries for the folder's games all lie beyond millions of bytes of other games' (and
// one of them again, later, with other values): with workers, List Menu and Check Bad open every game first and look
// for their CRCs alone; every run is still the run of one thread, which indexes the whole list.
TEST_F(RunJobsTest, ALargeListGivesTheSameRunWhateverTheThreads) {
  const std::string entries = fixtures::read_text(settings.varsfile).substr(std::string("- Sprite following Variables\r\n").size());
  std::string list = "- Sprite following Variables\r\n";
  char line[64];
  for (std::uint32_t i = 0; list.size() < (std::size_t{9} << 19); ++i) {
    std::snprintf(line, sizeof line, "%08x|Other Game %u (U)|%u|%u\r\n", static_cast<unsigned>(i * 2654435761u),
                  static_cast<unsigned>(i), static_cast<unsigned>(i % 9), static_cast<unsigned>(i % 7));
    list += line;
  }
  const std::string first_entry = entries.substr(0, entries.find('\n') + 1);
  list += entries + first_entry.substr(0, 9) + "Not This One|99|99\r\n";
  fixtures::write_text(settings.varsfile, list);
  expect_same_with_one_and_eight_threads("Alert - Bad Dump!");
}

// The pool admits games in whatever order their bytes fit: with a few workers and with as many as the cores allow
// (more jobs than cores run one worker per core), among games of several MiB that fill a share of the budget each,
// every run is the run of one thread.
TEST_F(RunJobsTest, FewAndManyWorkersAmongLargeGamesGiveTheRunOfOneThread) {
  fixtures::write_file(roms + "/Game 05 large.nes", fixtures::make_ines(0, 96, 0, 41));
  const Bytes large = fixtures::make_ines(0, 128, 0, 42);
  fixtures::write_file(roms + "/Game 19 large.zip", fixtures::zip_with_claim("large.nes", large, large.size(), true));
  for (const Action mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    const Outcome one = run_in_process(mode, 1);
    for (const unsigned jobs : {3u, 15u, 64u}) {
      SCOPED_TRACE(jobs);
      const Outcome many = run_in_process(mode, jobs);
      EXPECT_EQ(one.ok, many.ok);
      EXPECT_EQ(one.log, many.log);
      EXPECT_EQ(one.events, many.events);
      EXPECT_EQ(one.rom, many.rom);
      EXPECT_EQ(many.descriptors_left, 0u);
    }
  }
  const CliOutcome one = run_cli("make", 1);
  // Both large games are in the ROM.
  EXPECT_EQ(one.status, 0);
  EXPECT_GT(one.rom.size(), std::size_t{3500} << 10);
  for (const unsigned jobs : {3u, 15u, 64u}) {
    SCOPED_TRACE(jobs);
    const CliOutcome many = run_cli("make", jobs);
    EXPECT_EQ(one.status, many.status);
    EXPECT_EQ(one.out, many.out);
    EXPECT_EQ(one.rom, many.rom);
  }
}

TEST_F(RunJobsTest, AGameThatCannotBeOpenedMidRunStopsTheRunAtTheSameGame) {
  const Bytes earlier = fixtures::make_bytes(777, 1);
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), (roms + "/Game 25 gone.nes").c_str()), 0);
  expect_same_with_one_and_eight_threads("Error opening Game 25 gone.nes file, exiting\r\n");
  // Make Rom left the earlier ROM as it was, with the games after the failure opened ahead and discarded.
  fixtures::write_file(settings.romfile, earlier);
  const Outcome made = run_in_process(Action::MakeRom, 8);
  EXPECT_FALSE(made.ok);
  EXPECT_EQ(made.log.find("Game 26"), std::string::npos) << made.log;
}

TEST_F(RunJobsTest, AMissingListGivesTheSameRunWhateverTheThreads) {
  settings.varsfile = dir.file("missing.txt");
  expect_same_with_one_and_eight_threads("Variables file not found");
}

TEST_F(RunJobsTest, AnOutputThatCannotBeWrittenGivesTheSameRunWhateverTheThreads) {
  settings.romfile = "/dev/full";
  expect_same_with_one_and_eight_threads("Error writing /dev/full file\r\n");
}

TEST_F(RunJobsTest, ACancelledRunStopsAtTheSamePointWhateverTheThreads) {
  for (const Action mode : {Action::ListMenu, Action::CheckBad, Action::MakeRom, Action::CheckSize}) {
    for (const int from_poll : {1, 7, 20, 30}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " from poll " + std::to_string(from_poll));
      Outcome outcomes[2];
      const unsigned jobs[2] = {1, 8};
      for (int i = 0; i < 2; ++i) {
        remove_rom();
        CancellingReporter cancelling(from_poll);
        const std::size_t before = fixtures::open_descriptor_count();
        outcomes[i].ok = run_action(mode, settings, cancelling, many_workers(jobs[i]));
        outcomes[i].descriptors_left = fixtures::open_descriptor_count() - before;
        outcomes[i].log = cancelling.log;
        outcomes[i].events = cancelling.events;
      }
      EXPECT_FALSE(outcomes[0].ok);
      EXPECT_NE(outcomes[0].log.find("Cancelled"), std::string::npos) << outcomes[0].log;
      EXPECT_EQ(outcomes[0].ok, outcomes[1].ok);
      EXPECT_EQ(outcomes[0].log, outcomes[1].log);
      EXPECT_EQ(outcomes[0].events, outcomes[1].events);
      EXPECT_EQ(outcomes[1].descriptors_left, 0u);
      EXPECT_FALSE(fixtures::file_exists(settings.romfile));
    }
  }
}

TEST_F(RunJobsTest, AFullDiskMidRunGivesTheSameRunWhateverTheThreads) {
  std::string logs[2];
  int statuses[2] = {-1, -1};
  const unsigned jobs[2] = {1, 8};
  for (int i = 0; i < 2; ++i) {
    remove_rom();
    const fixtures::ChildResult child = fixtures::run_in_child([&](fixtures::RecordingReporter& out) {
      // Room for the emulator and a few games, not for all.
      const rlimit rl{200 * 1024, 200 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      ::signal(SIGXFSZ, SIG_IGN);
      const std::size_t before = fixtures::open_descriptor_count();
      const bool ok = run_action(Action::MakeRom, settings, out, many_workers(jobs[i]));
      if (fixtures::open_descriptor_count() != before) log_message(out, "descriptors left open\r\n");
      return ok ? 0 : 1;
    });
    ASSERT_TRUE(child.exited);
    statuses[i] = child.status;
    logs[i] = child.log;
  }
  EXPECT_EQ(statuses[0], 1);
  EXPECT_EQ(statuses[1], 1);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_NE(logs[0].find("Error writing " + settings.romfile + " file\r\n"), std::string::npos) << logs[0];
  EXPECT_EQ(logs[0].find("descriptors left open"), std::string::npos) << logs[0];
  EXPECT_FALSE(fixtures::file_exists(settings.romfile));
}

// Check Size measures its games ahead, a batch at a time, on the run's jobs: over more games than a batch, with what
// it counts, skips with a word and skips without one mixed in, and a request to stop in a later batch, the run is the
// one a single thread gives.
TEST_F(RunJobsTest, CheckSizeOverManyBatchesGivesTheSameRunWhateverTheThreads) {
  const Bytes huge = fixtures::zip_with_claim("huge.nes", fixtures::make_ines(0, 1, 0, 3), std::uint64_t{40} << 20);
  const Bytes small = fixtures::zip_with_claim("small.nes", fixtures::make_ines(0, 1, 0, 4), 24592);
  for (int i = 0; i < 1300; ++i) {
    char name[40];
    const char* kind = i % 97 == 5 ? "zip" : i % 89 == 3 ? "zip" : i % 7 == 2 ? "zip" : "nes";
    std::snprintf(name, sizeof name, "/Many %04d.%s", i, kind);
    if (i % 97 == 5) fixtures::write_file(roms + name, fixtures::make_bytes(40, static_cast<unsigned>(i)));
    else if (i % 89 == 3) fixtures::write_file(roms + name, huge);
    else if (i % 7 == 2) fixtures::write_file(roms + name, small);
    else fixtures::write_file(roms + name, fixtures::make_bytes(static_cast<std::size_t>(100 + i), 1));
  }
  for (const int from_poll : {0, 700, 1200}) {
    SCOPED_TRACE("cancelled from poll " + std::to_string(from_poll));
    Outcome outcomes[2];
    const unsigned jobs[2] = {1, 8};
    for (int i = 0; i < 2; ++i) {
      CancellingReporter cancelling(from_poll == 0 ? INT32_MAX : from_poll);
      outcomes[i].ok = run_action(Action::CheckSize, settings, cancelling, many_workers(jobs[i]));
      outcomes[i].log = cancelling.log;
      outcomes[i].events = cancelling.events;
    }
    EXPECT_EQ(outcomes[0].ok, from_poll == 0);
    EXPECT_NE(outcomes[0].log.find("Many 0092.zip is too large for a menu ROM, skipping"), std::string::npos);
    EXPECT_EQ(outcomes[0].ok, outcomes[1].ok);
    EXPECT_EQ(outcomes[0].log, outcomes[1].log);
    EXPECT_EQ(outcomes[0].events, outcomes[1].events);
  }
}

}  // namespace
