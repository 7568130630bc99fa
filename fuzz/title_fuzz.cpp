// Fuzz target: build_title on arbitrary names, counters, sizes and switches, against the title field's invariants.
//
// Input: byte 0 the switches (bit 0 cleanlist, bit 1 number, bit 2 showsmall), bytes 1 to 4 the counter and 5 to 8
// the image size (little-endian), the rest the display name.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "builder/title.h"
#include "fuzz_support.h"

using namespace tolvmm;

namespace {

constexpr std::size_t kFieldSize = 32;
constexpr std::size_t kPrefixBytes = 9;

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> starts) {
  for (const std::string_view s : starts)
    if (text.substr(0, s.size()) == s) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kPrefixBytes) return 0;
  Settings settings;
  settings.cleanlist = (data[0] & 1) != 0;
  settings.number = (data[0] & 2) != 0;
  settings.showsmall = (data[0] & 4) != 0;
  const auto counter = static_cast<std::int32_t>(fuzz::get_u32(data + 1));
  const std::uint32_t image_size = fuzz::get_u32(data + 5);
  const std::string_view given(reinterpret_cast<const char*>(data + kPrefixBytes), size - kPrefixBytes);

  const std::array<char, kFieldSize> field = build_title(given, counter, image_size, settings);

  // At most 29 characters, then zero bytes to the end of the field.
  const std::size_t length = ::strnlen(field.data(), field.size());
  FUZZ_CHECK(length <= kTitleMax);
  for (std::size_t i = length; i < field.size(); ++i) FUZZ_CHECK(field[i] == '\0');
  const std::string_view title(field.data(), length);

  // The name as a zero-terminated string sees it.
  const std::string_view name = given.substr(0, given.find('\0'));

  // The mark stands before the number, and both before the name's text.
  std::string prefix;
  if (settings.showsmall) prefix += image_size < kSmallRomLimit ? "* " : "  ";
  if (settings.number) prefix += std::to_string(counter) + ". ";
  const std::size_t shown = std::min(prefix.size(), kTitleMax);
  FUZZ_CHECK(title.substr(0, shown) == std::string_view(prefix).substr(0, shown));

  // What follows the prefix is the start of the name: every step only cuts.
  const std::string_view text = title.substr(std::min(title.size(), prefix.size()));
  FUZZ_CHECK(name.substr(0, text.size()) == text);
  if (settings.cleanlist) FUZZ_CHECK(text.find_first_of("(,[") == std::string_view::npos);

  // A cut before the 29th character happened at an extension, a tag, or the end of the name.
  if (title.size() < kTitleMax) {
    std::string_view rest = name.substr(text.size());
    if (settings.cleanlist && !rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    const bool at_extension = starts_with_any(rest, {".zip", ".nes", ".ZIP", ".NES"});
    const bool at_tag = settings.cleanlist && starts_with_any(rest, {"(", ",", "["});
    // 29 characters copied, the last of them a space that the cleaning removed.
    const bool at_limit = settings.cleanlist && text.size() == kTitleMax - 1 && name.size() > text.size() &&
                          name[text.size()] == ' ';
    FUZZ_CHECK(rest.empty() || at_extension || at_tag || at_limit);
  }

  return 0;
}
