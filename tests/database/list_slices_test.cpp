// The index of a large list built on several threads: the threads that take the slices, a list file read with
// positioned reads, which must give what one pass gives, and the index started on a thread of its own.
#include "database/list_slices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "database/vars_list.h"
#include "support/fixtures.h"
#include "support/text_stream.h"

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
  // early: the index started on a thread of its own as soon as the list is open, as a run starts it.
  auto lines_of = [&](unsigned threads, bool early, bool& sliced) {
    VarsList list;
    EXPECT_TRUE(open_list(settings, list, log, threads));
    if (early) start_index(list);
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
  const std::vector<std::string> one_pass = lines_of(1, false, sliced);
  EXPECT_FALSE(sliced);
  EXPECT_EQ(one_pass.front().rfind("00000000|Game 0|0|0", 0), 0u);
  EXPECT_EQ(lines_of(1, true, sliced), one_pass) << "one thread, started early";
  for (const unsigned threads : {2u, 3u, 7u}) {
    for (const bool early : {false, true}) {
      EXPECT_EQ(lines_of(threads, early, sliced), one_pass) << "threads " << threads << (early ? ", started early" : "");
      EXPECT_TRUE(sliced) << "threads " << threads;
    }
  }
  EXPECT_EQ(log.text(), "");
}

// A list closed while its index is still being built (a run that ends before its first question) waits for the
// build, which reads nothing after; the list can then be opened and asked again.
TEST(ListSlicesTest, ClosingAListWaitsForItsIndexBuild) {
  struct CountedSource {
    fixtures::TextStream stream;
    mutable std::atomic<std::size_t> reads{0};
  } counted;
  VarsList list;
  counted.stream.text = "- Sprite following Variables\r\n";
  for (std::uint32_t i = 0; i < 100000; ++i)
    counted.stream.text += "0000" + std::to_string(1000 + i % 9000) + "|Game|1|2\r\n";
  for (int round = 0; round < 20; ++round) {
    list.file = std::fopen("/dev/null", "rb");  // the stream is not read: the slices read the source
    ASSERT_NE(list.file, nullptr);
    list.threads = 4;
    list.slice_size = 64 << 10;
    list.block_size = 4096;
    list.source = {[](const void* context, char* buffer, std::size_t size, std::uint64_t at, bool& failed) {
                     const auto& source = *static_cast<const CountedSource*>(context);
                     ++source.reads;
                     return fixtures::read_text_at(&source.stream, buffer, size, at, failed);
                   },
                   &counted, counted.stream.text.size()};
    start_index(list);
    close_list(list);
    const std::size_t reads = counted.reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(counted.reads, reads);
    EXPECT_EQ(list.file, nullptr);
  }
  // The same list, as a file opened again, is answered in full.
  fixtures::TempDir dir;
  fixtures::write_text(dir.file("vars.txt"), counted.stream.text);
  ASSERT_TRUE(open_list_quietly(dir.file("vars.txt"), list, 4));
  list.slice_size = 64 << 10;
  start_index(list);
  std::string found;
  EXPECT_TRUE(find_entry_line(list, 0x00001005, found));
  EXPECT_EQ(found.rfind("00001005|Game|1|2", 0), 0u);
  close_list(list);
}

}  // namespace
