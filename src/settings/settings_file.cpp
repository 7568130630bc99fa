// Reading and writing the settings file, and the start-up sequence of the record.
#include "settings/settings_file.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/file_open.h"
#include "platform/path_rules.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"

namespace {

constexpr const char* kIniNotFound = "\r\nThe ini file %s not found, using default settings\r\n";

// The value after "=" up to the line end; a CR before the LF belongs to the line end, whichever system wrote it.
// So do several (a file converted to CR LF twice): a value that kept one would lose it when written and read again.
std::string_view value_of(std::string_view rest) {
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest;
}

void apply_line(Settings& settings, std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view key = line.substr(0, eq);
  const std::string_view rest = line.substr(eq + 1);
  for (const SwitchField& s : kSwitchFields) {
    if (key == s.key) {
      settings.*s.member = !rest.empty() && rest[0] == '1';
      return;
    }
  }
  for (const PathField& p : kPathFields) {
    if (key == p.key && p.member != &Settings::rompath) {
      settings.*p.member = std::string(value_of(rest));
      return;
    }
  }
  if (key == path_field(&Settings::rompath).key) {
    settings.rompath = std::string(value_of(rest));
    if (settings.rompath.empty() || settings.rompath.back() != platform::kPathSeparator)
      settings.rompath += platform::kPathSeparator;
  }
}

}  // namespace

void read_settings(Settings& settings, std::FILE* in) {
  std::array<char, kSettingsLineMax + 1> buffer{};
  for (;;) {
    // One read takes up to and including the next line feed, or kSettingsLineMax characters; a NUL byte read from
    // the file ends the piece early, as it would for any C string reader.
    if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), in) == nullptr) break;
    apply_line(settings, std::string_view(buffer.data(), std::strlen(buffer.data())));
  }
}

bool load_settings(Settings& settings, const std::string& path, LogSink& log) {
  settings.rompath.clear();
  std::FILE* in = platform::open_file(path, "r");
  if (in == nullptr) {
    log_message(log, kIniNotFound, path.c_str());
    return false;
  }
  read_settings(settings, in);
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

void startup_settings(Settings& settings, const std::string& ini_path, LogSink& log) {
  set_default_settings(settings);
  load_settings(settings, ini_path, log);
  make_rompath_absolute(settings);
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
  std::FILE* out = platform::open_file(path, "w");
  bool ok = out != nullptr;
  if (ok) {
    const std::string text = format_settings(settings);
    ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = (std::fclose(out) == 0) && ok;
  }
  return ok;
}
