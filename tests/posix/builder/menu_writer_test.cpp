// Tests of the menu ROM writer: whole files byte for byte, padding, missing inputs, and failures that keep the old ROM.
#include "builder/menu_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;

// Drives the menu ROM writer step by step against real files in a temporary folder and compares
// the ROM, the log and the names left on disk with what was worked out beforehand. A run resolves
// the settings into inputs, starts with the emulator image and the optional splash, takes one
// header and image per game, and then either finishes, which pads the file and puts it in place,
// or aborts. The fixture's settings, writer and reporter carry the state between these steps.
// Failures of the disk are brought about in a child process with a limit on file size.
constexpr std::size_t kMiB = 1u << 20;

// The listing is kept in a variable because both iterators must come from the same container. As a
// set, the result can be compared without regard to order.
std::set<std::string> names_set(const std::string& folder) {
  const auto names = fixtures::list_names(folder);
  return {names.begin(), names.end()};
}

// The title is copied without a length check, so it must fit the title field, which takes 32 bytes
// in the encoded header. The rest of the field stays zero.
MenuEntryHeader make_header(const std::string& title, std::uint32_t size, std::int32_t var1, std::int32_t var2) {
  MenuEntryHeader h;
  std::copy(title.begin(), title.end(), h.title.begin());
  h.size = size;
  h.var1 = var1;
  h.var2 = var2;
  return h;
}

class MenuWriterTest : public ::testing::Test {
 protected:
  // The emulator, splash and ROM have bare names, which resolve against the program folder, so it
  // has to be set to the temporary one. The descriptors are counted last, as the level each test
  // must return to.
  void SetUp() override {
    set_program_dir(dir.path() + "/");
    fixtures::make_dir(dir.file("roms"));
    settings.rompath = dir.file("roms") + "/";
    settings.emulator_image = "tolvane.gba";
    settings.romfile = "menu.gba";
    settings.splashfile = "splash.raw";
    settings.usesplash = false;
    settings.padsize = false;
    fds_before = fixtures::open_descriptor_count();
  }
  // Runs after a test that failed half way as well, so any source or output a test opens has to be
  // closed on each path.
  void TearDown() override { EXPECT_EQ(fixtures::open_descriptor_count(), fds_before) << "a file was left open"; }

  const std::string& log_text() const { return reporter.log; }
  void clear_log() { reporter.clear(); }
  fixtures::RecordingReporter reporter;

  // Adds a game through the source reader, as the menu pass does.
  bool add_game(MenuWriter& to, const std::string& name, const std::string& title, std::int32_t var1 = 0,
                std::int32_t var2 = 0) {
    // The header takes its size from the opened source, so opening has to come first. The source
    // is closed whether or not the entry was written, which keeps the descriptor count level.
    RomSource source;
    EXPECT_EQ(open_source(settings.rompath, name, source, reporter), SourceResult::Opened);
    const bool ok = writer_add_entry(to, make_header(title, source.size, var1, var2), source, reporter);
    close_source(source);
    return ok;
  }

  // Nothing but the files the test made and, when a run succeeded, the menu ROM: no temporary file stays behind.
  void expect_only(std::set<std::string> names) {
    // SetUp makes this folder for each test, so callers need not name it. What lies inside it is
    // not looked at.
    names.insert("roms");
    EXPECT_EQ(names_set(dir.path()), names);
  }

  fixtures::TempDir dir;
  Settings settings;
  // Several tests use the one writer for run after run, so it must be ready to start again after a
  // finish, an abort or a failed start.
  MenuWriter writer;
  std::size_t fds_before = 0;
};

// The header is 48 bytes: the title at 0, the size at 32, the two variables at 36 and 40, and four
// zero bytes at the end. 0x00012344 becomes 44 23 01 00, and -2 is stored in two's complement as
// FE FF FF FF.
TEST(MenuEntryHeaderTest, EncodesLittleEndianFieldsAtTheirOffsets) {
  MenuEntryHeader h = make_header("Hi", 0x00012344, -2, 0x01020304);
  const Bytes expected = {'H', 'i', 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                          0,   0,   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                          0x44, 0x23, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0,    0,    0,    0};
  const auto bytes = encode_header(h);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}

// A length that is already a power of two still doubles: 3 gives 4, but 4 gives 8, and 0 gives 1.
TEST(PaddedLengthTest, SmallestPowerOfTwoStrictlyAbove) {
  // A 64-bit one, since shifting a plain int by 31 or more would overflow.
  const std::uint64_t one = 1;
  const struct {
    std::uint64_t length, padded;
  } cases[] = {
      {0, 1},
      {1, 2},
      {2, 4},
      {3, 4},
      {4, 8},
      {37012, 65536},
      {3 * kMiB, 4 * kMiB},
      {4 * kMiB, 8 * kMiB},
      {(one << 30) - 4, one << 30},
      {one << 30, one << 31},  // past a signed 32-bit length
      {(one << 31) + 4, one << 32},
      {(one << 32) - 4, one << 32},
      {one << 32, one << 33},
  };
  for (const auto& c : cases) EXPECT_EQ(padded_length(c.length), c.padded) << c.length;
}

// The image holds the raw bytes that must end up in the ROM, also when zipped is set and the file
// on disk is an archive. The order of the fields matters to the brace lists in layout_cases.
struct Game {
  std::string name;
  Bytes image;
  bool zipped;
  std::string title;
  std::int32_t var1, var2;
};

// An empty splash switches the splash off in the settings, which is not the same as naming one
// that is missing.
struct LayoutCase {
  const char* label;
  std::size_t emulator;
  std::optional<std::size_t> splash;
  std::vector<Game> games;
  bool pad;
  std::uint64_t length;  // worked out by hand
};

// Each piece is filled up to a multiple of four: 4097 becomes 4100, and the images of 17, 16403
// and 8209 bytes become 20, 16404 and 8212. An entry adds a header of 48 bytes, so the second row
// is 4100 + 48 + 20 = 4168. A game of 100 banks and one extra byte has 1638417 bytes and takes
// 1638420.
std::vector<LayoutCase> layout_cases() {
  const Bytes small = fixtures::make_ines(0, 0, 0, 3, 1);  // 17 bytes
  const Bytes larger = fixtures::make_ines(2, 1, 0, 4, 3);  // 16 + 16384 + 3 bytes
  const Bytes zipped = fixtures::make_ines(1, 0, 1, 5, 1);  // 16 + 8192 + 1 bytes
  return {
      {"emulator only, 4k+1 bytes", 4097, std::nullopt, {}, false, 4100},
      {"emulator of 4k+1 bytes, then an entry", 4097, std::nullopt, {{"a.nes", small, false, "1. A", 7, -1}}, false,
       4100 + 48 + 20},
      {"emulator, splash, no games", 5, 6, {}, false, 16},
      {"emulator, splash, a loose and a zipped game, padded", 8, 4099,
       {{"a.nes", larger, false, "Larger Game", 0x10, 0x20}, {"b.zip", zipped, true, "Zipped Game", 0, 0}}, true,
       32768},  // 8 + 4100 + 48 + 16404 + 48 + 8212 = 28820 before padding
      {"3 MiB pads to 4 MiB", 3 * kMiB, std::nullopt, {}, true, 4 * kMiB},
      {"exactly 4 MiB pads to 8 MiB", 4 * kMiB, std::nullopt, {}, true, 8 * kMiB},
      // The writer asks for early writeback every 2 MiB: within the emulator image, and while padding.
      {"17 MiB and a game pad to 32 MiB across writeback steps", 17 * kMiB + 1, std::nullopt,
       {{"a.nes", larger, false, "Larger Game", 1, 2}}, true, 32 * kMiB},
      // Images of more than one slice go to the file straight from memory, the last slice with its filler, while
      // the early writeback runs beside them.
      {"9 MiB and two games of two slices each", 9 * kMiB, std::nullopt,
       {{"big.nes", fixtures::make_ines(0, 100, 0, 6, 1), false, "Big Game", 3, 4},
        {"bigger.zip", fixtures::make_ines(0, 100, 1, 7, 3), true, "Zipped Big Game", 5, 6}},
       false, 9 * kMiB + 48 + 1638420 + 48 + 1646612},
      {"empty emulator image pads to one byte", 0, std::nullopt, {}, true, 1},
      {"empty emulator image unpadded stays empty", 0, std::nullopt, {}, false, 0},
  };
}

// Builds the inputs on disk and the expected ROM side by side, then runs the writer once for each
// layout.
TEST_F(MenuWriterTest, WholeFilesMatchTheLayoutByteForByte) {
  for (const LayoutCase& c : layout_cases()) {
    SCOPED_TRACE(c.label);
    clear_log();
    // Files from the layout before must go: an old ROM could hide that none was written, and an
    // old splash would upset the check of the names.
    std::remove(dir.file("menu.gba").c_str());
    std::remove(dir.file("splash.raw").c_str());
    settings.padsize = c.pad;
    settings.usesplash = c.splash.has_value();

    Bytes expected;
    const Bytes emulator = fixtures::make_bytes(c.emulator, 1);
    fixtures::write_file(dir.file("tolvane.gba"), emulator);
    fixtures::append_aligned(expected, emulator);
    if (c.splash) {
      const Bytes splash = fixtures::make_bytes(*c.splash, 2);
      fixtures::write_file(dir.file("splash.raw"), splash);
      fixtures::append_aligned(expected, splash);
    }
    for (const Game& g : c.games) {
      if (g.zipped) {
        // The archive holds the image under another name; the expected ROM takes the unpacked
        // bytes, exactly as for a loose file.
        fixtures::make_zip(settings.rompath + g.name, {{"inner.nes", g.image}});
      } else {
        fixtures::write_file(settings.rompath + g.name, g.image);
      }
      // The header states the size with its filler, so an image of 17 bytes is entered as (17 + 3)
      // / 4 * 4 = 20.
      fixtures::append_entry_header(expected, g.title, static_cast<std::uint32_t>((g.image.size() + 3) / 4 * 4), g.var1,
                          g.var2);
      fixtures::append_aligned(expected, g.image);
    }
    // The padding is zero bytes. As padded_length belongs to the code under test, the check
    // against the length worked out by hand follows before the writer runs.
    if (c.pad) expected.resize(padded_length(expected.size()), 0);
    ASSERT_EQ(expected.size(), c.length);

    ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
    for (const Game& g : c.games) ASSERT_TRUE(add_game(writer, g.name, g.title, g.var1, g.var2));
    ASSERT_TRUE(writer_finish(settings, writer, reporter));

    const Bytes written = fixtures::read_file(dir.file("menu.gba"));
    EXPECT_EQ(written.size(), c.length);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would try to print the contents of both
    // files, up to 32 MiB each, when they differ.
    EXPECT_TRUE(written == expected) << "the file differs from the expected layout";
    EXPECT_EQ(log_text(), std::string(c.pad ? "Padding ROM...\r\n" : "") + "Done! menu.gba ready to flash.\r\n");
    std::set<std::string> files = {"tolvane.gba", "menu.gba"};
    if (c.splash) files.insert("splash.raw");
    expect_only(files);
    // The writer switches this setting off when the splash cannot be opened, so an unchanged value
    // shows that it was found.
    EXPECT_TRUE(settings.usesplash == c.splash.has_value());
  }
}

// No splash file is written here. The run goes on without it, and the change reaches the caller
// twice: in the settings object itself and as an event.
TEST_F(MenuWriterTest, MissingSplashIsLeftOutAndSwitchedOff) {
  const Bytes emulator = fixtures::make_bytes(10, 1);
  fixtures::write_file(dir.file("tolvane.gba"), emulator);
  settings.usesplash = true;
  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  ASSERT_TRUE(writer_finish(settings, writer, reporter));

  EXPECT_FALSE(settings.usesplash);
  EXPECT_EQ(reporter.events,
            (std::vector<std::string>{
                "problem warning cannot open splash image " + dir.file("splash.raw") + ": No such file or directory",
                "setting usesplash off"}));
  // Ten bytes of emulator and two of filler are the whole ROM; nothing stands where the splash
  // would be.
  Bytes expected;
  fixtures::append_aligned(expected, emulator);
  EXPECT_EQ(fixtures::read_file(dir.file("menu.gba")), expected);
  EXPECT_EQ(log_text(), "Splash file not found!\r\nDone! menu.gba ready to flash.\r\n");
}

TEST_F(MenuWriterTest, MissingEmulatorImageWritesNothingAndKeepsAnEarlierRom) {
  const Bytes earlier = fixtures::make_bytes(1000, 99);
  // The pass without an earlier ROM comes first, as the other one leaves menu.gba in the folder.
  for (const bool had_earlier : {false, true}) {
    SCOPED_TRACE(had_earlier ? "earlier ROM present" : "no earlier ROM");
    clear_log();
    if (had_earlier) fixtures::write_file(dir.file("menu.gba"), earlier);
    settings.emulator_image = "nothere.gba";
    EXPECT_FALSE(writer_start(resolve_inputs(settings), settings, writer, reporter));
    // The log names the image as the settings give it, without the program folder.
    EXPECT_EQ(log_text(), "Tolvane file nothere.gba not found!\r\n");
    // An abort must be harmless after a start that failed, with or without an earlier ROM.
    writer_abort(writer, reporter);
    if (had_earlier) {
      EXPECT_EQ(fixtures::read_file(dir.file("menu.gba")), earlier);
      expect_only({"menu.gba"});
    } else {
      expect_only({});
    }
  }
}

TEST_F(MenuWriterTest, OutputThatCannotBeCreatedIsReported) {
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(10, 1));
  // The first path lies in a folder that does not exist, and the second is itself a folder. No
  // abort follows, so the failed start has to close and clear away on its own whatever it opened;
  // TearDown and expect_only check this.
  for (const char* romfile : {"nodir/menu.gba", "roms"}) {
    SCOPED_TRACE(romfile);
    clear_log();
    settings.romfile = romfile;
    EXPECT_FALSE(writer_start(resolve_inputs(settings), settings, writer, reporter));
    EXPECT_EQ(log_text(), std::string("Error creating ") + romfile + " file\r\n");
    expect_only({"tolvane.gba"});
  }
}

TEST_F(MenuWriterTest, AbortRemovesOnlyWhatTheRunWrote) {
  const Bytes earlier = fixtures::make_bytes(1000, 99);
  fixtures::write_file(dir.file("menu.gba"), earlier);
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(5000, 1));
  fixtures::write_file(settings.rompath + "a.nes", fixtures::make_ines(0, 1, 0, 2));

  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  ASSERT_TRUE(add_game(writer, "a.nes", "A"));
  writer_abort(writer, reporter);
  // The second call must find nothing left to do.
  writer_abort(writer, reporter);

  // The emulator and a game had been written by then, so the earlier ROM can only survive if the
  // run worked in another file.
  EXPECT_EQ(fixtures::read_file(dir.file("menu.gba")), earlier);
  expect_only({"menu.gba", "tolvane.gba"});
  EXPECT_EQ(log_text(), "");
  // With no run open, both calls must fail, even for a source that was never opened. The log is
  // checked before them, so it shows that the abort itself says nothing.
  RomSource none;
  EXPECT_FALSE(writer_add_entry(writer, MenuEntryHeader{}, none, reporter));
  EXPECT_FALSE(writer_finish(settings, writer, reporter));
}

TEST_F(MenuWriterTest, AnAbandonedRomThatCannotBeRemovedIsToldOfOnce) {
  const Bytes earlier = fixtures::make_bytes(1000, 99);
  fixtures::write_file(dir.file("menu.gba"), earlier);
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(5000, 1));
  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  // The output as a system without unnamed files has it, then a folder with something in it where its name is: no
  // removal takes that away, whoever runs the test.
  platform::discard_replacement(writer.output);
  // Asks for a named temporary file in place of the output that writer_start opened, so there is a
  // path on disk that the abort has to remove.
  ASSERT_TRUE(platform::open_replacement(dir.file("menu.gba"), writer.output, platform::ReplacementName::Named));
  // A copy, because the abort may change the output it belongs to.
  const std::string temp = writer.output.temp_path;
  ASSERT_EQ(::unlink(temp.c_str()), 0);
  fixtures::make_dir(temp);
  fixtures::write_text(temp + "/inside", "x");

  writer_abort(writer, reporter);
  writer_abort(writer, reporter);
  // Two aborts but one message and one event: the first call has already given the file up.
  EXPECT_EQ(log_text(), "Unable to remove " + temp + "\r\n");
  EXPECT_EQ(reporter.events, std::vector<std::string>{"left_behind " + temp});
  EXPECT_EQ(fixtures::read_file(dir.file("menu.gba")), earlier);
}

// Absolute paths are taken as they are and not joined to the program folder. The emulator has 12
// bytes, a multiple of four, so the ROM equals it without filler.
TEST_F(MenuWriterTest, FinishedRomReplacesTheEarlierOneAtAnAbsolutePath) {
  fixtures::make_dir(dir.file("out"));
  settings.romfile = dir.file("out/menu.gba");
  settings.emulator_image = dir.file("tolvane.gba");
  fixtures::write_file(settings.romfile, fixtures::make_bytes(1000, 99));
  const Bytes emulator = fixtures::make_bytes(12, 1);
  fixtures::write_file(settings.emulator_image, emulator);

  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  ASSERT_TRUE(writer_finish(settings, writer, reporter));
  EXPECT_EQ(fixtures::read_file(settings.romfile), emulator);
  EXPECT_EQ(names_set(dir.file("out")), std::set<std::string>{"menu.gba"});
  EXPECT_EQ(log_text(), "Done! " + settings.romfile + " ready to flash.\r\n");
}

TEST_F(MenuWriterTest, PermissionsAreThoseOfAnOrdinaryFileOrOfTheReplacedOne) {
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(12, 1));
  // The mask belongs to the whole process, so the old one is kept and set again at the end.
  const mode_t old_mask = ::umask(022);
  struct stat st {};

  // A new file: 0666 less the mask, whatever the mask is.
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{077, 0600}, {027, 0640}, {022, 0644}}) {
    SCOPED_TRACE(mask);
    // The file must be gone, or its permissions would be carried over and the mask would not show.
    // With 027, 0666 becomes 0640.
    std::remove(dir.file("menu.gba").c_str());
    ::umask(mask);
    ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
    ASSERT_TRUE(writer_finish(settings, writer, reporter));
    ASSERT_EQ(::stat(dir.file("menu.gba").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }

  // The mask is 022 at this point and would give a new file 0644, so 0640 afterwards can only come
  // from the file that was replaced.
  ASSERT_EQ(::chmod(dir.file("menu.gba").c_str(), 0640), 0);
  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  ASSERT_TRUE(writer_finish(settings, writer, reporter));
  ASSERT_EQ(::stat(dir.file("menu.gba").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ::umask(old_mask);
}

TEST_F(MenuWriterTest, LinkAtRomfileStaysALinkToTheNewRom) {
  fixtures::make_dir(dir.file("real"));
  fixtures::write_file(dir.file("real/menu.gba"), fixtures::make_bytes(1000, 99));
  // The target is relative and is looked up from the folder of the link.
  ASSERT_EQ(::symlink("real/menu.gba", dir.file("menu.gba").c_str()), 0);
  const Bytes emulator = fixtures::make_bytes(12, 1);
  fixtures::write_file(dir.file("tolvane.gba"), emulator);

  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  ASSERT_TRUE(writer_finish(settings, writer, reporter));
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report an ordinary file either way.
  ASSERT_EQ(::lstat(dir.file("menu.gba").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(fixtures::read_file(dir.file("real/menu.gba")), emulator);
  // The folder the link points into must hold no temporary file either.
  EXPECT_EQ(names_set(dir.file("real")), std::set<std::string>{"menu.gba"});
}

// A game is read whole when it is opened: a file that shrinks afterwards cannot reach the menu ROM, whose entry holds
// the image as it was read.
TEST_F(MenuWriterTest, GameIsCopiedAsItWasReadWhenOpened) {
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(12, 1));
  // Two banks make 32784 bytes, well beyond the 10000 the file is cut to below.
  const Bytes image = fixtures::make_ines(0, 2, 0, 2);
  fixtures::write_file(settings.rompath + "Game.nes", image);

  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  RomSource source;
  ASSERT_EQ(open_source(settings.rompath, "Game.nes", source, reporter), SourceResult::Opened);
  // Cut after the source was opened and before its entry is written, which is the moment when a
  // late read would come up short.
  fixtures::write_file(settings.rompath + "Game.nes", Bytes(image.begin(), image.begin() + 10000));
  EXPECT_TRUE(writer_add_entry(writer, make_header("Game", source.size, 0, 0), source, reporter));
  close_source(source);
  ASSERT_TRUE(writer_finish(settings, writer, reporter));

  Bytes expected;
  fixtures::append_aligned(expected, fixtures::make_bytes(12, 1));
  fixtures::append_entry_header(expected, "Game", static_cast<std::uint32_t>(image.size()), 0, 0);
  fixtures::append_aligned(expected, image);
  EXPECT_TRUE(fixtures::read_file(dir.file("menu.gba")) == expected);
  EXPECT_EQ(log_text(), "Done! menu.gba ready to flash.\r\n");
}

// A source whose stream does come up short before its length would throw every later entry off: the run fails.
TEST_F(MenuWriterTest, SourceThatComesUpShortFailsTheRun) {
  const Bytes earlier = fixtures::make_bytes(1000, 99);
  fixtures::write_file(dir.file("menu.gba"), earlier);
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(12, 1));
  const Bytes image = fixtures::make_ines(0, 2, 0, 2);
  fixtures::write_file(dir.file("short.bin"), Bytes(image.begin(), image.begin() + 10000));

  ASSERT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  RomSource source;
  // Built by hand, since open_source would take its length from the file: this one promises 32784
  // bytes and its stream ends after 10000.
  source.name = "Game.nes";
  source.length = image.size();
  source.size = static_cast<std::uint32_t>(image.size());
  source.file = std::fopen(dir.file("short.bin").c_str(), "rb");
  ASSERT_NE(source.file, nullptr);
  EXPECT_FALSE(writer_add_entry(writer, make_header("Game", source.size, 0, 0), source, reporter));
  close_source(source);
  writer_abort(writer, reporter);

  // The message names the game, as the reading failed and not the writing.
  EXPECT_EQ(log_text(), "Error reading Game.nes file\r\n");
  EXPECT_EQ(fixtures::read_file(dir.file("menu.gba")), earlier);
  expect_only({"menu.gba", "tolvane.gba", "short.bin"});
}

// Runs the writer in a child whose files may not grow past limit bytes, as on a full disk.
struct ChildRun {
  bool finished = false;
  std::string log;
};

// What the child's run logs into reporter is handed back.
ChildRun run_with_file_size_limit(rlim_t limit, fixtures::RecordingReporter& reporter, const std::function<bool()>& run) {
  // The limit and the ignored signal stay in the child, so the tests that follow are not affected.
  const fixtures::ChildResult child = fixtures::run_in_child([&](fixtures::RecordingReporter& out) {
    // A write past the limit also raises SIGXFSZ, which would end the process. With the signal
    // ignored the write fails with an error, which is the path to be tested.
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::signal(SIGXFSZ, SIG_IGN);
    reporter.clear();
    const bool ok = run();
    // The child's reporter is its own copy, so its log has to be handed over explicitly.
    out.message(reporter.log);
    return ok ? 0 : 1;
  });
  EXPECT_TRUE(child.exited) << "the child did not end normally";
  // A child that ended abnormally counts as not finished, the same as a run that returned false.
  return {child.exited && child.status == 0, child.log};
}

TEST_F(MenuWriterTest, WriteFailureFailsTheRunAndKeepsTheEarlierRom) {
  const Bytes earlier = fixtures::make_bytes(1000, 99);
  fixtures::write_file(settings.rompath + "big.nes", fixtures::make_ines(0, 6, 0, 3));  // about 96 KiB
  // The limit is 61440 bytes. The first image of 102400 is too large by itself, the second leaves
  // no room for a game of 98320, and the third fits with 40960 but pads to 65536.
  const struct {
    const char* label;
    std::size_t emulator;
    bool with_game;
    bool pad;
  } cases[] = {
      {"while copying the emulator image", 100 * 1024, false, false},
      {"while copying a game", 8 * 1024, true, false},
      {"while padding", 40 * 1024, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fixtures::write_file(dir.file("menu.gba"), earlier);
    fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(c.emulator, 1));
    settings.padsize = c.pad;
    const ChildRun child = run_with_file_size_limit(60 * 1024, reporter, [&] {
      // The first step that fails skips the others, as in a real run, and leads to the abort.
      const bool ok = writer_start(resolve_inputs(settings), settings, writer, reporter) && (!c.with_game || add_game(writer, "big.nes", "Big")) &&
                      writer_finish(settings, writer, reporter);
      if (!ok) writer_abort(writer, reporter);
      return ok;
    });
    EXPECT_FALSE(child.finished);
    // The error must appear exactly once, although both the failing step and the abort take the
    // reporter.
    EXPECT_EQ(child.log, std::string(c.pad ? "Padding ROM...\r\n" : "") + "Error writing menu.gba file\r\n");
    EXPECT_EQ(fixtures::read_file(dir.file("menu.gba")), earlier);
    expect_only({"menu.gba", "tolvane.gba"});
  }
}

// The stream gathers writes into large blocks, yet a game whose bytes the disk refuses fails its own entry: the
// menu pass reports a game as added only after that, so the log never claims a game that is not in the file.
TEST_F(MenuWriterTest, WriteFailureIsToldAtTheGameThatDidNotFit) {
  // With the first game the ROM has 8192 + 48 + 32784 = 41024 bytes, under the limit of 61440. The
  // second needs 48 + 98320 more.
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(8 * 1024, 1));
  fixtures::write_file(settings.rompath + "fits.nes", fixtures::make_ines(0, 2, 0, 2));  // about 32 KiB
  fixtures::write_file(settings.rompath + "big.nes", fixtures::make_ines(0, 6, 0, 3));   // about 96 KiB
  std::string calls;
  const ChildRun child = run_with_file_size_limit(60 * 1024, reporter, [&] {
    bool ok = writer_start(resolve_inputs(settings), settings, writer, reporter);
    calls += ok ? "start " : "start-failed ";
    for (const char* name : {"fits.nes", "big.nes"}) {
      if (!ok) break;
      ok = add_game(writer, name, name);
      calls += std::string(name) + (ok ? " " : "-failed ");
    }
    if (!ok) writer_abort(writer, reporter);
    // The steps are logged last, so they follow the error in the text below. The string has to
    // travel in the log, as the parent's copy is not changed by the child.
    reporter.message(calls);
    return ok;
  });
  EXPECT_FALSE(child.finished);
  EXPECT_EQ(child.log, "Error writing menu.gba file\r\nstart fits.nes big.nes-failed ");
  expect_only({"tolvane.gba"});
}

TEST_F(MenuWriterTest, DeviceAsRomfileIsWrittenInPlaceAndNeverReplaced) {
  // /dev/full refuses each write as a full disk would, and /dev/null accepts any amount.
  struct stat st {};
  if (::stat("/dev/full", &st) != 0 || ::stat("/dev/null", &st) != 0) GTEST_SKIP() << "no /dev/full or /dev/null";
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(10000, 1));
  settings.padsize = true;

  settings.romfile = "/dev/full";
  // Either step may be the one that notices, since small writes can be gathered before they reach
  // the device. The log has no "Padding ROM..." line, so the error must surface before the padding
  // begins.
  EXPECT_FALSE(writer_start(resolve_inputs(settings), settings, writer, reporter) && writer_finish(settings, writer, reporter));
  writer_abort(writer, reporter);
  EXPECT_EQ(log_text(), "Error writing /dev/full file\r\n");

  clear_log();
  settings.romfile = "/dev/null";
  EXPECT_TRUE(writer_start(resolve_inputs(settings), settings, writer, reporter));
  EXPECT_TRUE(writer_finish(settings, writer, reporter));
  EXPECT_EQ(log_text(), "Padding ROM...\r\nDone! /dev/null ready to flash.\r\n");

  // A writer that renamed a finished file over its target would leave an ordinary file here, which
  // a run as root could really do.
  for (const char* device : {"/dev/full", "/dev/null"}) {
    ASSERT_EQ(::stat(device, &st), 0) << device;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }
  // Looks for temporary files named after the device plus a dot, which would show that the writer
  // tried to replace it.
  for (const std::string& name : names_set("/dev")) {
    EXPECT_EQ(name.rfind("full.", 0), std::string::npos) << name;
    EXPECT_EQ(name.rfind("null.", 0), std::string::npos) << name;
  }
}

}  // namespace
