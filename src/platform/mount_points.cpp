// The mount table as Linux's /proc/self/mountinfo writes it; on other systems there is none to read.
#include "platform/mount_points.h"

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tolvmm::platform {

namespace {

bool is_number(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A field with the kernel's escapes decoded: a backslash and three octal digits stand for one byte.
bool decode_field(std::string_view field, std::string& out) {
  out.clear();
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (field.size() - i < 4) return false;
    const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
    if (a < '0' || a > '3' || b < '0' || b > '7' || c < '0' || c > '7') return false;
    out += static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0'));
    i += 3;
  }
  return true;
}

// One line: mount ID, parent ID, major:minor, root, mount point, options, optional fields, "-", file system type,
// source, super options; each field ends at a single space.
bool parse_line(std::string_view line, std::string& point) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 3 >= fields.size()) return false;
  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (!is_number(fields[0]) || !is_number(fields[1]) || colon == std::string_view::npos ||
      !is_number(device.substr(0, colon)) || !is_number(device.substr(colon + 1)))
    return false;
  return decode_field(fields[4], point) && !point.empty() && point.front() == '/';
}

}  // namespace

bool parse_mountinfo(std::string_view text, std::vector<std::string>& points) {
  points.clear();
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    std::string point;
    if (!parse_line(text.substr(start, end - start), point)) {
      points.clear();
      return false;
    }
    points.push_back(std::move(point));
    start = end + 1;
  }
  return true;
}

bool read_mount_points(std::vector<std::string>& points) {
  points.clear();
#ifdef __linux__
  // Tens of thousands of mounts; a table larger than that is not read, and the caller does without it.
  constexpr std::size_t kMostRead = std::size_t{8} << 20;
  constexpr std::size_t kChunk = std::size_t{64} << 10;
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  std::size_t size = 0;
  bool whole = false;
  while (size <= kMostRead) {
    text.resize(size + kChunk);
    const ssize_t n = ::read(fd, text.data() + size, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!whole) return false;
  text.resize(size);
  return parse_mountinfo(text, points);
#else
  return false;
#endif
}

}  // namespace tolvmm::platform
