// Reading and writing the settings file, and the start-up sequence of the record.
#include "settings/settings_file.h"

#include <cerrno>
#include <array>
#include <string_view>

#include "platform/file_open.h"
#include "platform/path_rules.h"
#include "platform/whole_file.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"

namespace tolvmm {

namespace {

constexpr const char* kIniNotFound = "\r\nThe ini file %s not found, using default settings\r\n";
constexpr const char* kValueTooLong = "The ini file value of %s is too long, ignored\r\n";

const char* const kRompathKey = path_field(&Settings::rompath).key;

// The longest part of a line that is kept: more than any key, "=" and the longest value a field holds, so that a line
// cut here names no value that could be taken.
constexpr std::size_t kLineKept = 1024;
static_assert(kLineKept > 16 + kPathFieldMax + 1);

// Reads one line whole, whatever its length, into line: without its line feed and the CRs before it (a CR before the
// LF belongs to the line end, whichever system wrote it; so do several, as in a file converted to CR LF twice). A NUL
// byte ends the line's text, as it would for any C string reader. cut tells that more than kLineKept characters were
// dropped. False at the end of the file.
bool read_line(std::FILE* in, std::string& line, bool& cut) {
  line.clear();
  cut = false;
  bool any = false, ended = false;
  std::size_t carriage_returns = 0;  // held back until something other than the line end follows them
  const auto keep = [&](char c) {
    if (line.size() < kLineKept) {
      line += c;
    } else {
      cut = true;
    }
  };
  for (int c; (c = std::getc(in)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (ended) continue;
    if (c == '\0') {
      ended = true;
    } else if (c == '\r') {
      ++carriage_returns;
    } else {
      for (; carriage_returns > 0; --carriage_returns) keep('\r');
      keep(static_cast<char>(c));
    }
  }
  return any;
}

// Whether the file can hold a path field's value so that reading gives it back as it is. rompath may be one longer
// than a field: the separator that reading appends to a folder of 259 characters.
bool fits_field(std::string_view value, bool folder) {
  if (folder && !value.empty() && value.back() == platform::kPathSeparator) value.remove_suffix(1);
  return value.size() <= kPathFieldMax;
}

bool storable(std::string_view value, bool folder) {
  return fits_field(value, folder) && value.find('\n') == std::string_view::npos &&
         value.find('\0') == std::string_view::npos && (value.empty() || value.back() != '\r');
}

// Takes a path field's value unless it is longer than the field holds; then the field keeps what it had.
bool take_path(std::string& field, std::string_view value, bool cut, const char* key, bool folder, LogSink& log) {
  if (cut || !fits_field(value, folder)) {
    log_message(log, kValueTooLong, key);
    return false;
  }
  field = std::string(value);
  return true;
}

void apply_line(Settings& settings, std::string_view line, bool cut, LogSink& log) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view key = line.substr(0, eq);
  const std::string_view value = line.substr(eq + 1);
  for (const SwitchField& s : kSwitchFields) {
    if (key == s.key) {
      settings.*s.member = !value.empty() && value[0] == '1';
      return;
    }
  }
  for (const PathField& p : kPathFields) {
    if (key == p.key && p.member != &Settings::rompath) {
      take_path(settings.*p.member, value, cut, p.key, false, log);
      return;
    }
  }
  if (key == kRompathKey && take_path(settings.rompath, value, cut, kRompathKey, true, log)) {
    if (settings.rompath.empty() || settings.rompath.back() != platform::kPathSeparator)
      settings.rompath += platform::kPathSeparator;
  }
}

}  // namespace

void read_settings(Settings& settings, std::FILE* in, LogSink& log) {
  std::string line;
  bool cut = false;
  while (read_line(in, line, cut)) apply_line(settings, line, cut, log);
}

const char* unstorable_key(const Settings& settings) {
  for (const PathField& p : kPathFields) {
    if (!storable(settings.*p.member, p.member == &Settings::rompath)) return p.key;
  }
  return nullptr;
}

bool load_settings(Settings& settings, const std::string& path, LogSink& log) {
  settings.rompath.clear();
  // Only a regular file is read: a FIFO would hold the start for ever, a device would never end. Line ends are
  // taken whichever system wrote them, so the binary stream serves on every system.
  std::FILE* in = platform::open_regular_file(path);
  if (in == nullptr) {
    log_message(log, kIniNotFound, path.c_str());
    return false;
  }
  read_settings(settings, in, log);
  std::fclose(in);
  return true;
}

void make_rompath_absolute(Settings& settings) {
  std::string& r = settings.rompath;
  if (r.size() == 2 && r[0] == '.') {
    r = program_dir();
  } else if (!platform::is_absolute_path(r)) {
    r = program_dir() + r;
  }
}

bool startup_settings(Settings& settings, const std::string& ini_path, LogSink& log) {
  set_default_settings(settings);
  const bool read = load_settings(settings, ini_path, log);
  make_rompath_absolute(settings);
  return read;
}

std::string format_settings(const Settings& settings) {
  std::string t = "# Tolvane Menu Maker ini\n# lines starting with # are comments ignored by program\n";
  for (const SwitchField& s : kSwitchFields) {
    t += "\n";
    t += s.comment;
    t += "\n";
    t += s.key;
    t += settings.*s.member ? "=1\n" : "=0\n";
  }
  t += "\n# path to roms use . for current directory\n";
  t += "rompath=" + settings.rompath + "\n";
  t += "# filenames to use\n";
  for (const PathField& p : kPathFields) {
    if (p.member != &Settings::rompath) t += std::string(p.key) + "=" + settings.*p.member + "\n";
  }
  return t;
}

bool save_settings(const Settings& settings, const std::string& path) {
  // A value the file cannot give back is not written at all: the old file stays as it was.
  if (unstorable_key(settings) != nullptr) {
    errno = 0;
    return false;
  }
  return platform::write_whole_file(path, format_settings(settings), platform::FileText::text);
}

}  // namespace tolvmm
