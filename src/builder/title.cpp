// The menu title builder: extensions cut, tags cleaned, number and small mark put in front, the field zero-filled.
#include "builder/title.h"

#include <algorithm>
#include <charconv>

namespace tolvmm {

namespace {

// The display name is a zero-terminated text of at most this many characters; only its first 29 after the
// extension cuts can reach the title, so a longer file name gives the same title.
constexpr std::size_t kDisplayNameMax = 199;

constexpr std::string_view kExtensions[] = {".zip", ".nes", ".ZIP", ".NES"};

// The title as it is built: at most 29 characters, each step putting something in front and cutting to 29 again.
struct Title {
  char text[kTitleMax] = {};
  std::size_t length = 0;

  void prepend(std::string_view prefix) {
    const std::size_t lead = std::min(prefix.size(), kTitleMax);
    const std::size_t kept = std::min(length, kTitleMax - lead);
    std::copy_backward(text, text + kept, text + lead + kept);
    std::copy_n(prefix.data(), lead, text);
    length = lead + kept;
  }
};

std::string_view working_copy(std::string_view display_name) {
  std::string_view name = display_name.substr(0, display_name.find('\0'));
  name = name.substr(0, kDisplayNameMax);
  for (const std::string_view extension : kExtensions)
    if (const std::size_t at = name.find(extension); at != std::string_view::npos) name = name.substr(0, at);
  return name;
}

// GoodNES-style tags start at the first "(", "," or "["; the space that usually stands before them goes too.
std::string_view cleaned(std::string_view name) {
  std::string_view kept = name.substr(0, std::min(name.find_first_of("(,["), kTitleMax));
  if (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  return kept;
}

}  // namespace

std::string base_title(std::string_view display_name, const Settings& settings) {
  const std::string_view name = working_copy(display_name);
  return std::string(settings.cleanlist ? cleaned(name) : name.substr(0, kTitleMax));
}

std::array<char, 32> title_from_base(std::string_view base, int counter, std::uint32_t size, const Settings& settings) {
  const std::string_view start = base.substr(0, std::min(base.find('\0'), kTitleMax));

  Title title;
  std::copy(start.begin(), start.end(), title.text);
  title.length = start.size();

  if (settings.number) {
    // "%i. ": an int has at most 11 characters with its sign.
    char number[16];
    char* end = std::to_chars(number, number + sizeof number - 2, counter).ptr;
    *end++ = '.';
    *end++ = ' ';
    title.prepend(std::string_view(number, static_cast<std::size_t>(end - number)));
  }
  if (settings.showsmall) title.prepend(size < kSmallRomLimit ? "* " : "  ");

  std::array<char, 32> field{};
  std::copy_n(title.text, title.length, field.begin());
  return field;
}

std::array<char, 32> build_title(std::string_view display_name, int counter, std::uint32_t size,
                                 const Settings& settings) {
  return title_from_base(base_title(display_name, settings), counter, size, settings);
}

}  // namespace tolvmm
