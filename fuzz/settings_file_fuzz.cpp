// Fuzz target: the settings reader on arbitrary file bytes, and the write-then-read cycle of what it read.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/path_rules.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"

namespace {

// As load_settings starts: the defaults, with rompath emptied.
Settings read_bytes(const std::uint8_t* data, std::size_t size) {
  Settings settings;
  settings.rompath.clear();
  std::vector<char> copy;
  std::FILE* in = fuzz::open_bytes(copy, data, size);
  FUZZ_CHECK(in != nullptr);
  read_settings(settings, in);
  std::fclose(in);
  return settings;
}

Settings read_text(const std::string& text) {
  return read_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The write-then-read cycle restores a path field when its whole line (key, "=", value, line feed) fits one read.
bool line_fits(const PathField& p, const Settings& s) {
  return std::string(p.key).size() + 1 + (s.*p.member).size() + 1 <= kSettingsLineMax;
}

bool same(const Settings& a, const Settings& b) {
  for (const SwitchField& sw : kSwitchFields)
    if (a.*sw.member != b.*sw.member) return false;
  for (const PathField& p : kPathFields)
    if (a.*p.member != b.*p.member) return false;
  return true;
}

void check_read(const Settings& s) {
  for (const PathField& p : kPathFields) {
    const std::string& value = s.*p.member;
    // One read never takes more than a line's worth, and the line end is never part of a value.
    FUZZ_CHECK(value.size() < kSettingsLineMax + 1);
    FUZZ_CHECK(value.find('\n') == std::string::npos);
    FUZZ_CHECK(value.find('\0') == std::string::npos);
  }
  FUZZ_CHECK(s.rompath.empty() || s.rompath.back() == platform::kPathSeparator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Settings first = read_bytes(data, size);
  check_read(first);

  const Settings second = read_text(format_settings(first));
  check_read(second);
  bool all_fit = true;
  for (const PathField& p : kPathFields) all_fit = all_fit && line_fits(p, first);
  if (all_fit) {
    for (const SwitchField& sw : kSwitchFields) FUZZ_CHECK(second.*sw.member == first.*sw.member);
    for (const PathField& p : kPathFields) {
      // A file without a "rompath" line leaves it empty; written empty, it comes back as the separator alone.
      if (p.member == &Settings::rompath && first.rompath.empty()) {
        FUZZ_CHECK(second.rompath == std::string(1, platform::kPathSeparator));
      } else {
        FUZZ_CHECK(second.*p.member == first.*p.member);
      }
    }
  }
  // Whatever was cut on the way, one cycle brings the record to a form that every further cycle keeps.
  FUZZ_CHECK(same(read_text(format_settings(second)), second));

  return 0;
}
