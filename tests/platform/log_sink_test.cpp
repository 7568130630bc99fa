// The log: printf formatting, the 511-character cut, and the text a LogText keeps.
#include "platform/log_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tolvmm;

namespace {

// Keeps each message apart, to see what one call hands the sink.
struct Messages : LogSink {
  void message(std::string_view text) override { seen.emplace_back(text); }
  std::vector<std::string> seen;
};

TEST(LogSinkTest, FormatsLikePrintfAndHandsOneMessagePerCall) {
  Messages log;
  log_message(log, "Adding Rom %s - Variables |%i|%i\r\n", "Tetris", 3, -4);
  log_message(log, "%08x|%c|%5d|%-3u|\r\n", 0xabcdu, 'x', 42, 7u);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"Adding Rom Tetris - Variables |3|-4\r\n", "0000abcd|x|   42|7  |\r\n"}));
}

TEST(LogSinkTest, MessagesAreCutAt511Characters) {
  struct Case {
    std::size_t name_length;
    std::size_t expected_length;
  };
  // "%s\r\n": the name plus two characters of line end.
  const Case cases[] = {{300, 302}, {509, 511}, {510, 511}, {2000, 511}};
  for (const Case& c : cases) {
    LogText log;
    const std::string name(c.name_length, 'n');
    log_message(log, "%s\r\n", name.c_str());
    EXPECT_EQ(log.text().size(), c.expected_length) << c.name_length;
    EXPECT_EQ(log.text().substr(0, 10), std::string(10, 'n'));
  }
}

TEST(LogSinkTest, LogTextKeepsTheMessagesInOrderUntilCleared) {
  LogText log;
  log_message(log, "one\r\n");
  log.message("%s is not a format\r\n");
  EXPECT_EQ(log.text(), "one\r\n%s is not a format\r\n");
  log.clear();
  EXPECT_EQ(log.text(), "");
}

}  // namespace
