// The log: where every message of the core goes, how a message is formatted, and the text a front end keeps of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvmm {

// One message holds at most this many characters; a longer one is cut.
inline constexpr std::size_t kLogMessageMax = 511;

// Receives each message the moment it is logged, in order; the messages put together are the log text, byte for byte
// (CR LF line ends). Every layer of the core logs into the sink its caller hands it.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void message(std::string_view text) = 0;
};

// Formats like printf (cut at kLogMessageMax characters) and hands the text to the sink.
void log_message(LogSink& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A log text held as an ordinary value: what a front end saves (Save Log, --log) or shows.
class LogText : public LogSink {
 public:
  void message(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace tolvmm
