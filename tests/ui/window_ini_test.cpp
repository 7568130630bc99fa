// The window's own settings file as QSettings writes it: values read back, keys set without losing the others.
#include "ui/window_ini.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tolvmm::ui::window_ini_value;
using tolvmm::ui::window_ini_with;

// A file as the Qt window leaves it: its place, the Games list's file, and values of Qt's own types.
constexpr std::string_view kQtFile =
    "[General]\r\n"
    "top=1\r\n"
    "\r\n"
    "[games]\r\n"
    "file=C:/Users/me/mine.txt\r\n"
    "\r\n"
    "[window]\r\n"
    "geometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\r\n"
    "height=420\r\n"
    "width=640\r\n";

TEST(WindowIni, ValuesAreReadAsQSettingsReadsAString) {
  const struct {
    std::string_view text, key;
    std::optional<std::string> value;
  } cases[] = {
      {kQtFile, "games/file", "C:/Users/me/mine.txt"},
      {kQtFile, "window/width", "640"},
      {kQtFile, "top", "1"},                 // a key of no group lives in [General]
      {kQtFile, "window/top", std::nullopt},  // ... and in no other group
      {kQtFile, "file", std::nullopt},
      {kQtFile, "window/geometry", std::nullopt},  // a QByteArray, no string
      {"", "games/file", std::nullopt},
      {"[games]\nfile=\n", "games/file", ""},
      {"\xEF\xBB\xBF[games]\nfile=a\n", "games/file", "a"},
      {"[games]\nfile = spaced out  \n", "games/file", "spaced out"},
      {"[games]\nfile=\" kept \"\n", "games/file", " kept "},
      {"[games]\nfile=\"a,b;c=d\"\n", "games/file", "a,b;c=d"},
      {"[games]\nfile=a,b\n", "games/file", std::nullopt},  // a list
      {"[games]\nfile=C:\\\\dir\\\\mine.txt\n", "games/file", "C:\\dir\\mine.txt"},
      {"[games]\nfile=say \\\"hi\\\"\\ttab\\n\n", "games/file", "say \"hi\"\ttab\n"},
      {"[games]\nfile=\\x1\\x41\\101\n", "games/file", "\x01" "AA"},
      {"[games]\nfile=@@at\n", "games/file", "@at"},
      {"[games]\nfile=caf\xC3\xA9\n", "games/file", "caf\xC3\xA9"},
      {"[games]\nfile=first\nfile=last\n", "games/file", "last"},
      {"[games]\n; file=comment\n", "games/file", std::nullopt},
      {"[a]\nb\\c=nested\n", "a/b/c", "nested"},
      {"[%General]\nx=1\n[General]\nx=2\n", "General/x", "1"},
      {"[%General]\nx=1\n[General]\nx=2\n", "x", "2"},
      {"[my%20group]\nx=1\n", "my group/x", "1"},
      {"[games]\nfile=no line end", "games/file", "no line end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_ini_value(c.text, c.key), c.value) << c.text << " / " << c.key;
  }
}

TEST(WindowIni, SettingAKeyChangesItsLineOnlyAndEveryOtherByteStays) {
  const std::string changed = window_ini_with(kQtFile, "window/width", "800", "\n");
  std::string expected(kQtFile);
  expected.replace(expected.find("width=640"), 9, "width=800");
  EXPECT_EQ(changed, expected);

  // A key new to its group goes after the group's last key, in the file's own line ends.
  const std::string added = window_ini_with(kQtFile, "games/cart", "16", "\n");
  std::string with_cart(kQtFile);
  with_cart.insert(with_cart.find("\r\n\r\n[window]") + 2, "cart=16\r\n");
  EXPECT_EQ(added, with_cart);

  // A new group at the end, after a blank line, as QSettings separates groups.
  EXPECT_EQ(window_ini_with("[window]\nx=1\n", "split/on", "true", "\r\n"), "[window]\nx=1\n\n[split]\non=true\n");
  EXPECT_EQ(window_ini_with("[window]\nx=1", "window/y", "2", "\r\n"), "[window]\nx=1\ny=2\n");
  EXPECT_EQ(window_ini_with("", "games/file", "a", "\r\n"), "[games]\r\nfile=a\r\n");
  EXPECT_EQ(window_ini_with("", "top", "a", "\n"), "[General]\ntop=a\n");
  EXPECT_EQ(window_ini_with("", "General/x", "a", "\n"), "[%General]\nx=a\n");
  EXPECT_EQ(window_ini_with("", "a/b/c", "a", "\n"), "[a]\nb\\c=a\n");
}

TEST(WindowIni, ValuesAreWrittenAsQSettingsWritesAStringAndReadBackTheSame) {
  const struct {
    std::string_view value, written;
  } cases[] = {
      {"C:/Users/me/mine.txt", "C:/Users/me/mine.txt"},
      {"C:\\Users\\me\\mine.txt", "C:\\\\Users\\\\me\\\\mine.txt"},
      {"a,b", "\"a,b\""},
      {"x;y=z", "\"x;y=z\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"tab\there\nline\r", "tab\\there\\nline\\r"},
      {std::string_view("\x01" "a\x1f" "g", 4), "\\x1\\x61\\x1fg"},
      {"@at", "@@at"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string text = window_ini_with("", "games/file", c.value, "\n");
    EXPECT_EQ(text, "[games]\nfile=" + std::string(c.written) + "\n") << c.value;
    EXPECT_EQ(window_ini_value(text, "games/file"), std::string(c.value)) << c.value;
  }
}

}  // namespace
