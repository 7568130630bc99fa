// The progress line: a carriage return, the text, and blanks over what the longer line before left.
#include "cli/progress_line.h"

#include <algorithm>

namespace tolvmm {

std::string ProgressLine::format(std::size_t place, std::size_t total, const std::string& name, std::size_t width) {
  const std::string total_text = std::to_string(total);
  std::string place_text = std::to_string(place);
  if (place_text.size() < total_text.size()) place_text.insert(0, total_text.size() - place_text.size(), ' ');
  std::string text = "[" + place_text + "/" + total_text + "] " + name;
  // A name may hold a line break or a tab, which would break the line that is redrawn in place.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (text.size() > width) {
    std::size_t cut = width;
    // Never in the middle of a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

void ProgressLine::show(std::size_t place, std::size_t total, const std::string& name) {
  text_ = format(place, total, name, static_cast<std::size_t>(std::max(columns_ - 1, 1)));
  draw(text_);
}

void ProgressLine::clear() {
  if (drawn_ == 0) return;
  std::fputc('\r', out_);
  for (std::size_t i = 0; i < drawn_; ++i) std::fputc(' ', out_);
  std::fputc('\r', out_);
  std::fflush(out_);
  drawn_ = 0;
}

void ProgressLine::redraw() {
  if (!text_.empty()) draw(text_);
}

void ProgressLine::draw(const std::string& text) {
  std::fputc('\r', out_);
  std::fwrite(text.data(), 1, text.size(), out_);
  // Blanks over the end of a longer line drawn before, then back to the end of this one.
  if (drawn_ > text.size()) {
    for (std::size_t i = text.size(); i < drawn_; ++i) std::fputc(' ', out_);
    for (std::size_t i = text.size(); i < drawn_; ++i) std::fputc('\b', out_);
  }
  std::fflush(out_);
  drawn_ = text.size();
}

}  // namespace tolvmm
