// Fuzz target: the settings reader on arbitrary file bytes, and the write-then-read cycle that gives back what it read.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/path_rules.h"
#include "settings/settings_file.h"
#include "ui/log.h"

namespace {

struct PathField {
  const char* key;
  std::string Settings::*field;
};

constexpr std::array<PathField, 5> kPathFields = {{
    {"rompath", &Settings::rompath},
    {"tolvane", &Settings::tolvane},
    {"romfile", &Settings::romfile},
    {"varsfile", &Settings::varsfile},
    {"splashfile", &Settings::splashfile},
}};

constexpr std::array<bool Settings::*, 7> kSwitches = {&Settings::number,  &Settings::showsmall, &Settings::lookupname,
                                                       &Settings::cleanlist, &Settings::usevars, &Settings::padsize,
                                                       &Settings::usesplash};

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

bool same(const Settings& a, const Settings& b) {
  for (const auto sw : kSwitches)
    if (a.*sw != b.*sw) return false;
  for (const PathField& p : kPathFields)
    if (a.*p.field != b.*p.field) return false;
  return true;
}

void check_read(const Settings& s) {
  // Whatever the bytes, what was read is a record the file can store and give back.
  FUZZ_CHECK(unstorable_key(s) == nullptr);
  for (const PathField& p : kPathFields) {
    const std::string& value = s.*p.field;
    FUZZ_CHECK(value.size() <= kPathFieldMax + (p.field == &Settings::rompath ? 1 : 0));
    FUZZ_CHECK(value.find('\n') == std::string::npos);
    FUZZ_CHECK(value.find('\0') == std::string::npos);
  }
  FUZZ_CHECK(s.rompath.empty() || s.rompath.back() == platform::kPathSeparator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Settings first = read_bytes(data, size);
  check_read(first);

  // Written and read again, every field comes back as it was.
  Settings second = read_text(format_settings(first));
  check_read(second);
  // A file without a "rompath" line leaves it empty; written empty, it comes back as the separator alone.
  if (first.rompath.empty()) {
    FUZZ_CHECK(second.rompath == std::string(1, platform::kPathSeparator));
    second.rompath.clear();
  }
  FUZZ_CHECK(same(second, first));

  clear_log();
  return 0;
}
