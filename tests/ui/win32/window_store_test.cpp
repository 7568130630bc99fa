// The Win32 window's own settings file: %APPDATA%\tolvmm\window.ini in QSettings' INI form, written whole.
#include "ui/win32/window_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/utf16.h"
#include "support/fixtures.h"

namespace {

using tolvmm::platform::to_utf16;
using tolvmm::win32::set_window_value;
using tolvmm::win32::window_store_path;
using tolvmm::win32::window_value;

// %APPDATA% of this process pointed at a fresh folder for the test's time.
class WindowStoreTest : public ::testing::Test {
 protected:
  // GetEnvironmentVariableW counts the terminating null when it reports the size needed, but not
  // when it reports what it copied. A value of 4 characters gives 5 first, then 4, so the second
  // resize cuts the terminator off old_.
  void SetUp() override {
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (length > 0) {
      old_.resize(length);
      old_.resize(::GetEnvironmentVariableW(L"APPDATA", old_.data(), length));
    }
    ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", to_utf16(dir_.path()).c_str()));
  }
  // A null pointer removes the variable, so an APPDATA that was absent or empty before the test is
  // absent after it.
  void TearDown() override { ::SetEnvironmentVariableW(L"APPDATA", old_.empty() ? nullptr : old_.c_str()); }
  // Built by hand from the test's folder, not through window_store_path, so the two can be checked
  // against each other.
  std::string store() const { return dir_.file("tolvmm") + "\\window.ini"; }

  fixtures::TempDir dir_;
  std::wstring old_;
};

// The second games/file replaces the first in place: [games] stays ahead of [cart] and holds one
// file line.
TEST_F(WindowStoreTest, ValuesAreKeptInAppDataAsQSettingsKeepsThem) {
  EXPECT_EQ(window_store_path(), to_utf16(store()));
  EXPECT_EQ(window_value(L"games/file"), L"");  // no file yet
  ASSERT_TRUE(set_window_value(L"games/file", L"C:\\Users\\me\\mine, best.txt"));
  ASSERT_TRUE(set_window_value(L"cart/size", L"16"));
  ASSERT_TRUE(set_window_value(L"games/file", L"Z:\\tmp\\caf\u00e9.txt"));
  EXPECT_EQ(window_value(L"games/file"), L"Z:\\tmp\\caf\u00e9.txt");
  EXPECT_EQ(window_value(L"cart/size"), L"16");
  EXPECT_EQ(window_value(L"cart/split"), L"");
  // The stored form doubles each backslash, writes the é as the two UTF-8 bytes C3 A9, ends lines
  // with CRLF and puts an empty line between sections.
  EXPECT_EQ(fixtures::read_text(store()),
            "[games]\r\nfile=Z:\\\\tmp\\\\caf\xC3\xA9.txt\r\n\r\n[cart]\r\nsize=16\r\n");
}

// The file starts with bare LF line ends and a key in Qt's own notation. Setting width from 640 to
// 800 must change that number alone and keep the LF ends.
TEST_F(WindowStoreTest, TheQtWindowsKeysStayAsTheyWere) {
  fixtures::make_dir(dir_.file("tolvmm"));
  const std::string qt = "[games]\nfile=C:/Users/me/mine.txt\n\n[window]\ngeometry=@ByteArray(\\x1\\xd9)\nwidth=640\n";
  fixtures::write_text(store(), qt);
  EXPECT_EQ(window_value(L"games/file"), L"C:/Users/me/mine.txt");
  // A @ByteArray value reads as empty, the same as a missing key, yet its line must survive the
  // write below byte for byte.
  EXPECT_EQ(window_value(L"window/geometry"), L"");
  ASSERT_TRUE(set_window_value(L"window/width", L"800"));
  EXPECT_EQ(fixtures::read_text(store()),
            "[games]\nfile=C:/Users/me/mine.txt\n\n[window]\ngeometry=@ByteArray(\\x1\\xd9)\nwidth=800\n");
}

TEST_F(WindowStoreTest, AFileThatCannotBeReadOrWrittenIsLeftAsItWas) {
  // window.ini a folder: nothing to read, and nothing replaces it.
  fixtures::make_dir(dir_.file("tolvmm"));
  fixtures::make_dir(store());
  EXPECT_EQ(window_value(L"games/file"), L"");
  EXPECT_FALSE(set_window_value(L"games/file", L"x"));
  EXPECT_EQ(::GetFileAttributesW(to_utf16(store()).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  // A file in the way of the folder tolvmm.
  fixtures::TempDir other;
  fixtures::write_text(other.file("tolvmm"), "mine");
  // TearDown restores the value saved in old_, so this second redirection needs no undoing here.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", to_utf16(other.path()).c_str()));
  EXPECT_FALSE(set_window_value(L"games/file", L"x"));
  EXPECT_EQ(fixtures::read_text(other.file("tolvmm")), "mine");
  // The one name left shows that the failed write put nothing beside the file.
  EXPECT_EQ(fixtures::list_names(other.path()), std::vector<std::string>{"tolvmm"});
}

}  // namespace
