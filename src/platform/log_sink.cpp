// The formatting of a log message.
#include "platform/log_sink.h"

#include <cstdarg>
#include <cstdio>

namespace tolvmm {

void log_message(LogSink& log, const char* format, ...) {
  char buffer[kLogMessageMax + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had, not what fitted: 600 is cut to
  // 511, the characters before the terminating null.
  const std::size_t length = static_cast<std::size_t>(n) < kLogMessageMax ? static_cast<std::size_t>(n) : kLogMessageMax;
  log.message(std::string_view(buffer, length));
}

}  // namespace tolvmm
