// The run's progress as one line on a terminal, redrawn in place: "[ 812/4096] Mario.nes".
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tolvmm {

class ProgressLine {
 public:
  // Draws into out, which has this many columns; the line is cut to fit one fewer, so that it never wraps.
  ProgressLine(std::FILE* out, int columns) : out_(out), columns_(columns) {}

  // The game taken up: its place (from 1) among total, and its name.
  void show(std::size_t place, std::size_t total, const std::string& name);
  // Erases the line, as before a log line is printed on the same terminal, and at the end of the run.
  void clear();
  // Draws the line last shown again, after a clear.
  void redraw();

  // The text of a line: the place right-aligned to the width of total, then the name (control characters as '?'),
  // cut to at most width bytes without splitting a UTF-8 character.
  static std::string format(std::size_t place, std::size_t total, const std::string& name, std::size_t width);

 private:
  void draw(const std::string& text);

  std::FILE* out_;
  int columns_;
  std::string text_;         // the line last shown
  std::size_t drawn_ = 0;    // characters on the terminal now
};

}  // namespace tolvmm
