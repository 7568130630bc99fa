// A run of tolvmm on a ROM folder of four games among other names, with no settings file yet, on any system.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/path_rules.h"
#include "support/fixtures.h"

class CliFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    for (const char* name : {"b.NES", "A.zip", "c.nes", "Mario (U).nes", "readme.txt", "old.nes.bak"})
      fixtures::write_text(in_roms(name), "x");
    fixtures::make_dir(in_roms("roms.zip"));  // a folder, whatever its name says
    // A settings file named with --ini must exist: an empty one gives the defaults.
    ini = dir.file("tolvmmw.ini");
    fixtures::write_text(ini, "");
  }

  // A name in the ROM folder, joined with the system's separator.
  std::string in_roms(const std::string& name) const { return roms + tolvmm::platform::kPathSeparator + name; }

  fixtures::TempDir dir;
  std::string roms;
  std::string ini;
};
