// The shapes of the alert and error messages, matched whole with '*' standing for any text.
#include "ui/window/log_colours.h"

namespace tolvmm {

namespace {

// The log's messages, their variable parts as '*'.
constexpr std::string_view kAlertShapes[] = {
    "* | Alert - Unknown ROM!",
    "* | * | Alert - Bad Dump!",
    "* | * | Alert - Over Dump!",
    "* | * | Alert - May Use Unsupported Mapper - *!",
};
constexpr std::string_view kErrorShapes[] = {
    "Unable to read files in dir!",
    "Unable to read files in dir -> * <- !",
    "Unable to check for bad roms",
    "Unable to read *, skipping",
    "* is too large for a menu ROM, skipping",
    "Error opening * file, exiting",
    "Error opening temp file for zipped roms, exiting",
    "Error creating * file",
    "Error writing * file",
    "Error reading * file",
    "Tolvane file * not found!",
    "Splash file not found!",
    "Variables file not found, variables won't be added / names looked up...",
    "NOT ENOUGH MEMORY TO DECOMPRESS ROM",
    "File to big please reduce the number of roms",
    "Done! * is too large to flash.",
    "The ini file value of * is too long, ignored",
};

// Glob matching with '*' only; the shapes are short and a line is at most a message long.
bool matches(std::string_view shape, std::string_view text) {
  if (shape.empty()) return text.empty();
  if (shape.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (matches(shape.substr(1), text.substr(skip))) return true;
    return false;
  }
  return !text.empty() && text.front() == shape.front() && matches(shape.substr(1), text.substr(1));
}

bool matches_any(std::string_view text, const auto& shapes) {
  for (std::string_view shape : shapes)
    if (matches(shape, text)) return true;
  return false;
}

}  // namespace

LineKind line_kind(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) return LineKind::Plain;
  if (matches_any(line, kAlertShapes)) return LineKind::Alert;
  if (matches_any(line, kErrorShapes)) return LineKind::Error;
  return LineKind::Plain;
}

QColor line_colour(LineKind kind) {
  switch (kind) {
    case LineKind::Alert:
      return QColor(0xB3, 0x5C, 0x00);  // amber, dark enough to read on a light field
    case LineKind::Error:
      return QColor(0xC8, 0x10, 0x10);  // red
    case LineKind::Plain:
      break;
  }
  return {};
}

}  // namespace tolvmm
