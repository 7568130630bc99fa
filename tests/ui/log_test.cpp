// The log: formatting, the 511-character cut, clearing and the view that follows it.
#include "ui/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the log's text and the view that is told of its changes. Both are reached through free
// functions and outlive a test, so each test starts with no view and an empty log.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_log_view({});
    clear_log();
  }
  // The last test's view holds references to that test's locals; it is taken off so that later
  // messages do not call it.
  void TearDown() override { set_log_view({}); }
};

TEST_F(LogTest, FormatsLikePrintfAndAppends) {
  log_message("Adding Rom %s - Variables |%i|%i\r\n", "Tetris", 3, -4);
  log_message("%08x|%c|%5d|%-3u|\r\n", 0xabcdu, 'x', 42, 7u);
  EXPECT_EQ(log_text(), "Adding Rom Tetris - Variables |3|-4\r\n0000abcd|x|   42|7  |\r\n");
}

TEST_F(LogTest, MessagesAreCutAt511Characters) {
  struct Case {
    std::size_t name_length;
    std::size_t expected_length;
  };
  // "%s\r\n": the name plus two characters of line end.
  const Case cases[] = {{300, 302}, {509, 511}, {510, 511}, {2000, 511}};
  // A name of 509 makes exactly 511 with its line end; at 510 the final newline is lost.
  for (const Case& c : cases) {
    clear_log();
    const std::string name(c.name_length, 'n');
    log_message("%s\r\n", name.c_str());
    EXPECT_EQ(log_text().size(), c.expected_length) << c.name_length;
    EXPECT_EQ(log_text().substr(0, 10), std::string(10, 'n'));
  }
}

TEST_F(LogTest, ViewSeesEveryMessageAndTheClearing) {
  std::vector<std::string> seen;
  int cleared = 0;
  set_log_view({[&](std::string_view m) { seen.emplace_back(m); }, [&] { ++cleared; }});
  log_message("one\r\n");
  // Appended text is not formatted: the percent sign arrives as written.
  log_append("%s is not a format\r\n");
  clear_log();
  EXPECT_EQ(seen, (std::vector<std::string>{"one\r\n", "%s is not a format\r\n"}));
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(log_text(), "");
}

}  // namespace
