// The log text, log_message's formatting and the front end's view of it.
#include "ui/log.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Holds the log's text and its view in function-local statics, created on first use and so ready
// for callers that run during start-up. Messages pass through log_append, which stores the text
// before telling the view, so a view that reads log_text already finds it there.
std::string& text() {
  static std::string log;
  return log;
}

LogView& view() {
  static LogView v;
  return v;
}

}  // namespace

void log_message(const char* format, ...) {
  char buffer[kLogMessageMax + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had, so it is capped to what the buffer
  // holds.
  log_append(std::string_view(buffer, static_cast<std::size_t>(n) < kLogMessageMax ? static_cast<std::size_t>(n)
                                                                                    : kLogMessageMax));
}

void log_append(std::string_view message) {
  text().append(message);
  if (view().appended) view().appended(message);
}

void clear_log() {
  text().clear();
  if (view().cleared) view().cleared();
}

const std::string& log_text() { return text(); }

void set_log_view(LogView v) { view() = std::move(v); }
