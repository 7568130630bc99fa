// The log: one growing text that every operation reports into, and the view that shows it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// One message holds at most this many characters; a longer one is cut.
inline constexpr std::size_t kLogMessageMax = 511;

// Formats like printf (cut at kLogMessageMax characters) and appends the text to the log.
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends a text as it is, not as a format (the about text, for one).
void log_append(std::string_view text);

void clear_log();
const std::string& log_text();

// A front end sees every message the moment it is appended, and every clearing.
struct LogView {
  std::function<void(std::string_view message)> appended;
  std::function<void()> cleared;
};
void set_log_view(LogView view);
