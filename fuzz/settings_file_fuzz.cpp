// Fuzz target: the settings reader on arbitrary file bytes, and the write-then-read cycle that gives back what it read.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/path_rules.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"

using namespace tolvmm;

namespace {

// As load_settings starts: the defaults, with rompath emptied.
Settings read_bytes(const std::uint8_t* data, std::size_t size) {
  Settings settings;
  settings.rompath.clear();
  std::vector<char> copy;
  std::FILE* in = fuzz::open_bytes(copy, data, size);
  FUZZ_CHECK(in != nullptr);
  fuzz::QuietReporter log;
  read_settings(settings, in, log);
  std::fclose(in);
  return settings;
}

Settings read_text(const std::string& text) {
  return read_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool same(const Settings& a, const Settings& b) {
  for (const SwitchField& sw : kSwitchFields)
    if (a.*sw.member != b.*sw.member) return false;
  for (const PathField& p : kPathFields)
    if (a.*p.member != b.*p.member) return false;
  return true;
}

void check_read(const Settings& s) {
  // Whatever the bytes, what was read is a record the file can store and give back.
  FUZZ_CHECK(unstorable_key(s) == nullptr);
  for (const PathField& p : kPathFields) {
    const std::string& value = s.*p.member;
    FUZZ_CHECK(value.size() <= kPathFieldMax + (p.member == &Settings::rompath ? 1 : 0));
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

  return 0;
}
