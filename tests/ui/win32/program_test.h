// The base of the tests that drive tolvmmw.exe: a copy of the program in the test's own folder, beside its settings
// file, and the dialog it runs as.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialog_driver.h"
#include "support/fixtures.h"

namespace tolvmm::driver {

class ProgramTest : public ::testing::Test {
 protected:
  // The program copied into the folder, where it reads and writes tolvmmw.ini; roms is where a test puts its games.
  // A fixture's own SetUp calls this first, and stops when it failed.
  void SetUp() override {
    program = dir.file("tolvmmw.exe");
    ini = dir.file("tolvmmw.ini");
    roms = dir.file("games");
    ASSERT_TRUE(copy_beside_tests("tolvmmw.exe", program));
  }

  fixtures::TempDir dir;
  std::string program, ini, roms;
  Dialog dialog;
};

}  // namespace tolvmm::driver
