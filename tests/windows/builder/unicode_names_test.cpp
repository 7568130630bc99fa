// Games named in any language, in a folder named in any language: listed, sorted and built under Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/rom_folder.h"
#include "builder/run_action.h"
#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// Sorted as the run frame sorts: by bytes, only A to Z folded, so every UTF-8 lead byte (0xC3, 0xD0, 0xE3, 0xF0) comes
// after the ASCII letters, in the order of its value; '[' (0x5B) comes before the folded letters, where Windows' own
// listing order (upper case) puts it after them.
const std::vector<std::string> kSorted = {
    "[b] Ãrger.nes",                    // [b] Ärger.nes
    "Abc.nes",
    "zelda.nes",
    "\xc3\x89t\xc3\xa9.nes",                   // Été.nes
    "\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0.zip",    // Игра.zip
    "\xe3\x82\xbc\xe3\x83\xab\xe3\x83\x80.nes",  // ゼルダ.nes
    "\xf0\x9f\x8e\xae.nes",                    // 🎮.nes
};

class WindowsUnicodeNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_program_dir(dir.path() + "\\");
    roms = dir.file("Spiele \xe2\x80\x93 \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0");  // Spiele – ゲーム
    fixtures::make_dir(roms);
    for (std::size_t i = 0; i < kSorted.size(); ++i) {
      images.push_back(fixtures::make_ines(0, 1, 0, 40 + static_cast<std::uint32_t>(i), i));
      const std::string& name = kSorted[i];
      if (has_extension(name, ".ZIP")) {
        fixtures::make_zip(roms + "\\" + name, {{"inner.nes", images.back()}});
      } else {
        fixtures::write_file(roms + "\\" + name, images.back());
      }
    }
    settings.rompath = roms;
    settings.emulator_image = dir.file("tolvane.gba");
    settings.romfile = dir.file("Men\xc3\xbc \xe2\x84\x96" "1.gba");  // Menü №1.gba
    settings.usevars = settings.lookupname = false;
    emulator = fixtures::make_bytes(1002, 5);
    fixtures::write_file(settings.emulator_image, emulator);
  }

  const std::string& log_text() const { return reporter.log; }

  TempDir dir;
  std::string roms;
  Settings settings;
  fixtures::RecordingReporter reporter;
  Bytes emulator;
  std::vector<Bytes> images;
};

TEST_F(WindowsUnicodeNamesTest, ListedAndSorted) {
  std::vector<std::string> names;
  std::size_t left_out = 0;
  ASSERT_TRUE(collect_names(roms + "\\", names, left_out));
  ASSERT_EQ(names.size(), kSorted.size());
  sort_names(names);
  EXPECT_EQ(names, kSorted);

  ASSERT_TRUE(run_action(Action::ListRoms, settings, reporter));
  std::string expected = "Listing roms in " + roms + "...........\r\n";
  for (const std::string& name : kSorted) expected += name + "\r\n";
  EXPECT_EQ(log_text(), expected + "Done!\r\n");
}

TEST_F(WindowsUnicodeNamesTest, BuiltIntoTheMenuRom) {
  settings.cleanlist = false;  // the titles are then the names without their extension
  ASSERT_TRUE(run_action(Action::MakeRom, settings, reporter)) << log_text();
  Bytes expected = emulator;
  expected.resize((expected.size() + 3) / 4 * 4, 0);
  std::string log;
  for (std::size_t i = 0; i < kSorted.size(); ++i) {
    const std::string title = kSorted[i].substr(0, kSorted[i].size() - 4);
    log += "Adding Rom " + title + "\r\n";
    Bytes header(48, 0);
    std::memcpy(header.data(), title.data(), title.size());
    const std::uint32_t size = static_cast<std::uint32_t>((images[i].size() + 3) / 4 * 4);
    for (int b = 0; b < 4; ++b) header[32 + b] = static_cast<unsigned char>(size >> (8 * b));
    expected.insert(expected.end(), header.begin(), header.end());
    expected.insert(expected.end(), images[i].begin(), images[i].end());
    expected.resize(expected.size() + (size - images[i].size()), 0);
  }
  EXPECT_EQ(log_text(), log + "Done! " + settings.romfile + " ready to flash.\r\n");
  EXPECT_EQ(fixtures::read_file(settings.romfile), expected);
}

}  // namespace
