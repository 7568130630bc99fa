// The window's own settings file in the INI form Qt's QSettings writes, read and changed without a toolkit.
#include "ui/window_ini.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tolvmm::ui {
namespace {

// One line of the text: where its content begins and ends (its line end left out), and where the next one begins.
struct IniLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

std::vector<IniLine> split_lines(std::string_view text) {
  std::vector<IniLine> lines;
  std::size_t at = 0;
  // A UTF-8 byte order mark before the first line is no part of it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    IniLine line{at, lf == std::string_view::npos ? text.size() : lf, 0};
    line.next = lf == std::string_view::npos ? text.size() : lf + 1;
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    lines.push_back(line);
    at = line.next;
  }
  return lines;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The C escapes QSettings writes and reads: the character and the letter after the backslash.
constexpr std::pair<char, char> kEscapes[] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'},
                                              {'\t', 't'}, {'\v', 'v'}, {'"', '"'},  {'\\', '\\'}};

char escape_letter(char c) {
  for (const auto& [character, letter] : kEscapes)
    if (character == c) return letter;
  return '\0';
}

// The character a letter after a backslash stands for; NUL for a letter that names none.
char escaped_char(char letter) {
  for (const auto& [character, l] : kEscapes)
    if (l == letter) return character;
  return '\0';
}

// A key or a group's name as QSettings writes it: "/" as "\", "%XX" and "%UXXXX" for what is not a letter, a digit,
// "_", "-" or ".".
std::string unescaped_key(std::string_view key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (c == '\\') {
      out += '/';
      continue;
    }
    if (c == '%') {
      const bool wide = i + 1 < key.size() && key[i + 1] == 'U';
      const std::size_t digits = wide ? 4 : 2;
      const std::size_t first = i + (wide ? 2 : 1);
      std::uint32_t code = 0;
      bool ok = first + digits <= key.size();
      for (std::size_t d = 0; ok && d < digits; ++d) {
        const int v = hex_digit(key[first + d]);
        ok = v >= 0;
        code = code * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
      }
      if (ok) {
        append_utf8(out, code);
        i = first + digits - 1;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string escaped_key(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : key) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/') {
      out += '\\';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.') {
      out += c;
    } else {
      // Keys here are ASCII; a byte of another kind is kept as QSettings keeps a Latin-1 one.
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// The group a section's header names: [General] is the keys of no group, and [%General] a group called General.
std::string section_name(std::string_view header) {
  if (header == "General") return {};
  if (header == "%General") return "General";
  return unescaped_key(header);
}

// A key's group and its name within the group, as QSettings splits "group/name/more" at the first "/".
struct SplitKey {
  std::string group;
  std::string name;
};

SplitKey split_key(std::string_view key) {
  const std::size_t slash = key.find('/');
  if (slash == std::string_view::npos) return {{}, std::string(key)};
  return {std::string(key.substr(0, slash)), std::string(key.substr(slash + 1))};
}

// The value of a line as QSettings reads a string: quotes, the C escapes, "\x" and octal codes; blanks outside quotes
// at either end dropped. nullopt for a list (a comma outside quotes) and for a value of Qt's own types.
std::optional<std::string> unescaped_value(std::string_view raw) {
  raw = trimmed(raw);
  std::string out;
  std::size_t kept = 0;  // the length of out without blanks outside quotes at its end
  bool quoted = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
      kept = out.size();
      continue;
    }
    if (c == ',' && !quoted) return std::nullopt;
    if (c == '\\' && i + 1 < raw.size()) {
      const char e = raw[++i];
      if (const char named = escaped_char(e); named != '\0') {
        out += named;
      } else if (e == 'x') {
        std::uint32_t code = 0;
        while (i + 1 < raw.size() && hex_digit(raw[i + 1]) >= 0 && code <= 0x10FFFF)
          code = code * 16 + static_cast<std::uint32_t>(hex_digit(raw[++i]));
        append_utf8(out, code);
      } else if (e >= '0' && e <= '7') {
        std::uint32_t code = static_cast<std::uint32_t>(e - '0');
        while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7' && code <= 0x10FFFF)
          code = code * 8 + static_cast<std::uint32_t>(raw[++i] - '0');
        append_utf8(out, code);
      } else {
        out += e;  // \" \' \? \\ and any other character stand for themselves
      }
      kept = out.size();
      continue;
    }
    out += c;
    if (quoted || !is_blank(c)) kept = out.size();
  }
  out.resize(kept);
  if (out.starts_with("@@")) return out.substr(1);
  if (out.starts_with('@') && out.ends_with(')') && out.find('(') != std::string::npos) return std::nullopt;
  return out;
}

// A string as QSettings writes it: "@" doubled at its start, the C escapes, "\x" for other control characters (and
// for a hex digit right after one), in quotes when it holds ";", "," or "=" or starts or ends with a space.
std::string escaped_value(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  if (value.starts_with('@')) out += '@';
  bool quotes = false;
  bool escape_digit = false;
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ';' || c == ',' || c == '=') quotes = true;
    if (escape_digit && hex_digit(c) >= 0) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      continue;
    }
    escape_digit = false;
    if (c == '\0') {
      out += "\\0";
      escape_digit = true;
    } else if (const char letter = escape_letter(c); letter != '\0') {
      out += '\\';
      out += letter;
    } else if (b <= 0x1F) {
      out += "\\x";
      if (b >= 0x10) out += kHex[b >> 4];
      out += kHex[b & 0xF];
      escape_digit = true;
    } else {
      out += c;
    }
  }
  if (quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
  return out;
}

// Where the text keeps key: the last line that sets it, and the last line of its group's last section holding a
// key (or its header), for a line to be added after.
struct KeyPlace {
  const IniLine* line = nullptr;
  const IniLine* group_end = nullptr;
};

KeyPlace find_key(std::string_view text, const std::vector<IniLine>& lines, const SplitKey& key) {
  KeyPlace place;
  std::string section;
  bool in_group = key.group.empty();  // keys before any header are in [General]
  for (const IniLine& line : lines) {
    const std::string_view content = trimmed(text.substr(line.begin, line.end - line.begin));
    if (content.empty() || content.front() == ';' || content.front() == '#') continue;
    if (content.front() == '[') {
      const std::size_t close = content.find(']');
      section = section_name(content.substr(1, close == std::string_view::npos ? content.size() - 1 : close - 1));
      in_group = section == key.group;
      if (in_group) place.group_end = &line;
      continue;
    }
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos || !in_group) continue;
    place.group_end = &line;
    if (unescaped_key(trimmed(content.substr(0, eq))) == key.name) place.line = &line;
  }
  return place;
}

}  // namespace

std::optional<std::string> window_ini_value(std::string_view text, std::string_view key) {
  const std::vector<IniLine> lines = split_lines(text);
  const KeyPlace place = find_key(text, lines, split_key(key));
  if (place.line == nullptr) return std::nullopt;
  const std::string_view content = text.substr(place.line->begin, place.line->end - place.line->begin);
  return unescaped_value(content.substr(content.find('=') + 1));
}

std::string window_ini_with(std::string_view text, std::string_view key, std::string_view value,
                            std::string_view eol) {
  const std::vector<IniLine> lines = split_lines(text);
  const SplitKey split = split_key(key);
  const KeyPlace place = find_key(text, lines, split);
  const std::size_t first_lf = text.find('\n');
  if (first_lf != std::string_view::npos) eol = first_lf > 0 && text[first_lf - 1] == '\r' ? "\r\n" : "\n";
  const std::string line = escaped_key(split.name) + '=' + escaped_value(value);

  std::string out;
  if (place.line != nullptr) {
    out.append(text.substr(0, place.line->begin));
    out += line;
    out.append(text.substr(place.line->end));
    return out;
  }
  if (place.group_end != nullptr) {
    // After the group's last line and its line end (a last line without one is given one).
    const std::size_t at = place.group_end->next;
    out.append(text.substr(0, at));
    if (place.group_end->end == at) out += eol;
    out += line;
    out += eol;
    out.append(text.substr(at));
    return out;
  }
  out.append(text);
  if (!out.empty() && out.back() != '\n') out += eol;
  if (!trimmed(out).empty() && !lines.empty()) out += eol;
  out += '[';
  out += split.group.empty() ? std::string("General") : split.group == "General" ? std::string("%General")
                                                                                  : escaped_key(split.group);
  out += ']';
  out += eol;
  out += line;
  out += eol;
  return out;
}

}  // namespace tolvmm::ui
