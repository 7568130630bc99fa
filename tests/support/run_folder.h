// A test of a whole run: the program's folder, an empty ROM folder in it, settings pointing there, a fresh log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "settings/program_dir.h"
#include "settings/settings.h"
#include "support/fixtures.h"
#include "ui/log.h"

class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_program_dir(dir.path() + "/");
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    settings.rompath = roms;
    clear_log();
  }

  fixtures::TempDir dir;
  std::string roms;
  Settings settings;
};
