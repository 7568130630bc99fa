// Gathered writes: every range reaches the file in order, past the stream's buffer and after what it held, and a write
// the system cuts short either goes on where it stopped or fails.
#include "platform/gathered_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/fixtures.h"

using namespace tolvmm::platform;

namespace {

// The ranges over the pieces, and what the file should hold after prefix, the stream's part.
struct Gathered {
  std::vector<std::string> pieces;
  std::vector<ByteRange> ranges;
  std::string expected;
};

Gathered gather(const std::vector<std::string>& pieces, const std::string& prefix) {
  Gathered g{pieces, {}, prefix};
  for (const std::string& p : g.pieces) {
    g.ranges.push_back({p.data(), p.size()});
    g.expected += p;
  }
  return g;
}

TEST(GatheredWriteTest, RangesFollowWhatTheStreamHeldInOrder) {
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back(i % 3 == 0 ? std::string() : std::string(static_cast<std::size_t>(1000 + i), static_cast<char>('a' + i % 26)));
  const struct {
    const char* label;
    std::vector<std::string> pieces;
  } cases[] = {
      {"one range", {"header and image"}},
      {"empty ranges among them, and first and last", {"", "a", "", "bc", ""}},
      {"more ranges than one write takes", many},
      {"a range of several megabytes", {"h", std::string(5u << 20, 'x'), "pad"}},
      {"nothing at all", {}},
  };
  fixtures::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.file("out.bin");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("buffered ", out);
    const Gathered g = gather(c.pieces, "buffered ");
    EXPECT_TRUE(write_gathered(out, g.ranges.data(), g.ranges.size()));
    std::fputs(" after", out);
    ASSERT_EQ(std::fclose(out), 0);
    EXPECT_TRUE(fixtures::read_text(path) == g.expected + " after");
  }
}

TEST(GatheredWriteTest, AWriteCutShortByTheFileSizeLimitFails) {
  // The limit stops the first write part way, as a full disk would; its signal is ignored, as the program ignores it.
  fixtures::TempDir dir;
  const std::string path = dir.file("out.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  const Gathered g = gather({std::string(3000, 'a'), std::string(3000, 'b'), std::string(3000, 'c')}, "");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  errno = 0;
  const bool written = write_gathered(out, g.ranges.data(), g.ranges.size());
  const int error = errno;
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  std::fclose(out);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, EFBIG);
  // What fitted is the ranges' first bytes, in order.
  EXPECT_TRUE(fixtures::read_text(path) == g.expected.substr(0, 4096));
}

}  // namespace
