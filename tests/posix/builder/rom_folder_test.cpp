// The ROM folder: extension rule, sort order, normalisation and the collection of names.
#include "builder/rom_folder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::TempDir;

// The rows fix the edges of the rule: ".nes" is all extension and is taken, "nes" has no dot and
// is not. In "game.nes.bak" the last dot gives ".bak", so the earlier ".nes" does not count. The
// byte 0xC9 must not pass for an E.
TEST(RomFolderTest, ExtensionIsTheTextFromTheLastDot) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"game.nes", true},     {"Game.Nes", true},     {"GAME.NES", true},  {"pack.zip", true},
      {"PACK.ZIP", true},     {"pack.Zip", true},     {"game.nes.bak", false}, {"game", false},
      {"nes", false},         {".nes", true},         {"game.nes.zip", true},  {"game.zip.nes", true},
      {"game.ne", false},     {"game.nesx", false},   {"game.n\xc9s", false},
  };
  for (const Case& c : cases) {
    const bool taken = has_extension(c.name, ".NES") || has_extension(c.name, ".ZIP");
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

TEST(RomFolderTest, SortFoldsOnlyAToZAndComparesWholeNames) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  // The second row shows that letters fold to lower case: '[' (0x5B) and '_' (0x5F) come before
  // 'a' (0x61), but would follow 'A' (0x41) if folding went upward. The third shows that the
  // extension takes part in the comparison: space (0x20), '.' (0x2E) and '2' (0x32) decide the
  // order after "Mario".
  const Case cases[] = {
      {{"b.NES", "A.zip", "c.nes"}, {"A.zip", "b.NES", "c.nes"}},
      {{"a.nes", "Zelda.nes", "[b] x.nes", "_x.nes"}, {"[b] x.nes", "_x.nes", "a.nes", "Zelda.nes"}},
      {{"Mario.nes", "Mario2.nes", "Mario 2.nes", "Mario (U).nes"},
       {"Mario (U).nes", "Mario 2.nes", "Mario.nes", "Mario2.nes"}},
      // Bytes above 0x7F are compared unsigned and not folded.
      {{"\xe9t\xe9.nes", "zz.nes", "Ab.nes"}, {"Ab.nes", "zz.nes", "\xe9t\xe9.nes"}},
      {{}, {}},
      {{"only.nes"}, {"only.nes"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = c.in;
    sort_names(names);
    EXPECT_EQ(names, c.out);
  }
}

TEST(RomFolderTest, ExchangeSortFixesTheOrderOfNamesThatCompareEqual) {
  // A stable sort would keep "b.nes" before "B.nes"; the exchange sort moves "b.nes" past it while placing "A.nes".
  std::vector<std::string> names = {"a.nes", "b.nes", "B.nes", "A.nes", "c.nes"};
  // Place 0 keeps "a.nes", since "A.nes" compares equal and only a greater name is swapped. At
  // place 1, "b.nes" passes "B.nes" as equal, then changes places with "A.nes", which puts it
  // behind "B.nes".
  sort_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"a.nes", "A.nes", "B.nes", "b.nes", "c.nes"}));
}

TEST(RomFolderTest, SortGivesTheExchangeSortsOrderForAnyNames) {
  // The reference: the exchange sort written out plainly.
  const auto exchange_sorted = [](std::vector<std::string> names) {
    // Writing i + 1 < size, not i < size - 1, keeps an empty list from wrapping the unsigned size
    // around.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
      for (std::size_t j = i + 1; j < names.size(); ++j)
        if (compare_names(names[i], names[j]) > 0) std::swap(names[i], names[j]);
    return names;
  };
  const std::string letters = "aAbBzZ_[ .9";
  // The fixed seed gives the same names on every run, so the round printed on a failure can be
  // reproduced.
  std::uint32_t x = 12345;
  auto next = [&] {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the upper ones are used,
    // giving 0 to 32767.
    return (x >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> names;
    const std::size_t count = 1 + next() % 40;
    // Short names from few letters: many rounds hold names that differ only in case.
    for (std::size_t i = 0; i < count; ++i) {
      std::string name;
      // n is drawn once, before the first letter, so each name gets one to three letters.
      for (std::size_t k = 0, n = 1 + next() % 3; k < n; ++k) name += letters[next() % letters.size()];
      names.push_back(name + ".nes");
    }
    // Both sorts must start from the same arrangement, because the final order of equal names
    // depends on it.
    std::vector<std::string> sorted = names;
    sort_names(sorted);
    EXPECT_EQ(sorted, exchange_sorted(names)) << round;
  }
}

TEST(RomFolderTest, NormaliseAppendsTheSeparatorOnce) {
  struct Case {
    const char* in;
    const char* out;
  };
  // An empty path becomes "/", the root folder.
  const Case cases[] = {{"", "/"}, {"/roms", "/roms/"}, {"/roms/", "/roms/"}, {"roms", "roms/"}};
  for (const Case& c : cases) {
    Settings s;
    s.rompath = c.in;
    fixtures::RecordingReporter reporter;
    normalise_rompath(s, reporter);
    EXPECT_EQ(s.rompath, c.out);
  }
}

TEST(RomFolderTest, NormaliseReportsTheChangeOnlyWhenItChangesThePath) {
  fixtures::RecordingReporter reporter;
  Settings s;
  s.rompath = "/roms";
  normalise_rompath(s, reporter);
  // The path now ends in a separator, so this second call must add no event.
  normalise_rompath(s, reporter);
  EXPECT_EQ(reporter.events, (std::vector<std::string>{"setting rompath /roms/"}));
  EXPECT_EQ(reporter.log, "");
}

TEST(RomFolderTest, CollectTakesGameFilesAndPassesOverFoldersAndSpecialFiles) {
  TempDir dir;
  for (const char* name : {"b.NES", "A.zip", "c.nes", "notes.txt", "game.nes.bak", "noext"})
    fixtures::write_text(dir.file(name), "x");
  fixtures::make_dir(dir.file("roms.zip"));
  fixtures::make_dir(dir.file("sub.nes"));
  ASSERT_EQ(::mkfifo(dir.file("pipe.nes").c_str(), 0644), 0);
  // Links are judged by their target: one to a file is taken and one to a folder is passed over,
  // but a dangling one is still taken.
  ASSERT_EQ(::symlink(dir.file("c.nes").c_str(), dir.file("link.nes").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("missing").c_str(), dir.file("dangling.nes").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("roms.zip").c_str(), dir.file("dirlink.zip").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = dir.file("sock.zip");
  // The strict comparison leaves room for the terminating zero, which the zeroed addr already
  // holds.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  std::vector<std::string> names;
  std::size_t left_out = 0;
  ASSERT_TRUE(collect_names(dir.path() + "/", names, left_out));
  // Entries passed over for their kind or extension do not count as left out.
  EXPECT_EQ(left_out, 0u);
  ::close(sock);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.zip", "b.NES", "c.nes", "dangling.nes", "link.nes"}));
}

TEST(RomFolderTest, CollectKeepsTheFirst4096ByNameAndSaysHowManyWereLeftOut) {
  TempDir dir;
  // Made in an order unlike the names' own, so that the listing's order cannot pass for the sorted one.
  std::vector<std::string> all;
  for (int i = 0; i < 4100; ++i) {
    // 7919 shares no factor with 4100, so the remainders hit 0 to 4099 once each and no name
    // repeats; i = 1 gives "g13819.NES". Starting at 10000 keeps every number five digits long.
    const std::string name = "g" + std::to_string(10000 + (i * 7919) % 4100) + (i % 2 ? ".NES" : ".zip");
    fixtures::write_text(dir.file(name), "");
    all.push_back(name);
  }
  sort_names(all);
  const std::vector<std::string> first(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kMaxNames));
  std::vector<std::string> names;
  std::size_t left_out = 0;
  ASSERT_TRUE(collect_names(dir.path() + "/", names, left_out));
  EXPECT_EQ(names.size(), kMaxNames);
  EXPECT_EQ(names, first);
  EXPECT_EQ(left_out, 4u);
  LogText log;
  report_left_out(left_out, log);
  EXPECT_EQ(log.text(), "4 roms left out, a menu holds at most 4096\r\n");

  // Exactly 4096: nothing is left out, nothing is said.
  for (std::size_t i = kMaxNames; i < all.size(); ++i) ::unlink(dir.file(all[i]).c_str());
  // Both outputs still hold the first call's results, 4096 names and a count of 4, so this also
  // checks that they are replaced and not added to.
  ASSERT_TRUE(collect_names(dir.path() + "/", names, left_out));
  EXPECT_EQ(names, first);
  EXPECT_EQ(left_out, 0u);
  log.clear();
  report_left_out(left_out, log);
  EXPECT_EQ(log.text(), "");
}

TEST(RomFolderTest, CollectFailsOnAFolderThatCannotBeListed) {
  TempDir dir;
  std::vector<std::string> names;
  std::size_t left_out = 0;
  EXPECT_FALSE(collect_names(dir.file("missing") + "/", names, left_out));
  fixtures::write_text(dir.file("file"), "");
  // The file exists, but with a separator after its name it is asked for as a folder, and the
  // listing must fail.
  EXPECT_FALSE(collect_names(dir.file("file") + "/", names, left_out));
}

}  // namespace
