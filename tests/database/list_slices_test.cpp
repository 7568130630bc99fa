// The index of a large list built on several threads: the threads that take the slices, and a list file read with
// positioned reads, which must give what one pass gives.
#include "database/list_slices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "database/vars_list.h"
#include "support/fixtures.h"

using namespace tolvmm;

namespace {

TEST(ListSlicesTest, EveryItemIsTakenOnce) {
  for (const unsigned threads : {0u, 1u, 2u, 3u, 7u, 40u}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{300}}) {
      std::vector<std::atomic<int>> taken(count);
      run_on_threads(threads, count, [&taken](std::size_t i) { ++taken[i]; });
      for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(taken[i].load(), 1) << "threads " << threads << ", count " << count << ", item " << i;
    }
  }
}

// A list of several MiB, large enough to be sliced by itself: entries before the header, the header well inside the
// file, then entries whose CRCs come again further on, where only the first line of each counts.
TEST(ListSlicesTest, ALargeListFileGivesWhatOnePassGives) {
  fixtures::TempDir dir;
  std::string text;
  char line[96];
  auto crc_of = [](std::uint32_t i) { return i * 2654435761u; };
  constexpr std::uint32_t kDistinct = 60000;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, "%08x|Before %u|9|9\r\n", static_cast<unsigned>(crc_of(i)), static_cast<unsigned>(i));
    text += line;
  }
  text += "- Sprite following Variables\r\n";
  for (std::uint32_t i = 0; text.size() < (std::size_t{9} << 20); ++i) {
    std::snprintf(line, sizeof line, "%08x|Game %u|%u|%u\r\n", static_cast<unsigned>(crc_of(i % kDistinct)),
                  static_cast<unsigned>(i), static_cast<unsigned>(i % 7), static_cast<unsigned>(i % 5));
    text += line;
  }
  fixtures::write_text(dir.file("vars.txt"), text);
  Settings settings;
  settings.varsfile = dir.file("vars.txt");
  LogText log;

  std::vector<std::uint32_t> crcs;
  for (std::uint32_t i = 0; i < kDistinct + 100; i += 37) crcs.push_back(crc_of(i));
  crcs.push_back(0x0badf00d);
  auto lines_of = [&](unsigned threads, bool& sliced) {
    VarsList list;
    EXPECT_TRUE(open_list(settings, list, log, threads));
    std::vector<std::string> lines;
    for (const std::uint32_t crc : crcs) {
      std::string found;
      find_entry_line(list, crc, found);
      lines.push_back(found);
    }
    sliced = !list.more_entries.empty();
    close_list(list);
    return lines;
  };
  bool sliced = false;
  const std::vector<std::string> one_pass = lines_of(1, sliced);
  EXPECT_FALSE(sliced);
  EXPECT_EQ(one_pass.front().rfind("00000000|Game 0|0|0", 0), 0u);
  for (const unsigned threads : {2u, 3u, 7u}) {
    EXPECT_EQ(lines_of(threads, sliced), one_pass) << "threads " << threads;
    EXPECT_TRUE(sliced) << "threads " << threads;
  }
  EXPECT_EQ(log.text(), "");
}

}  // namespace
