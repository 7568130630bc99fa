// A test of a whole run: the program's folder, an empty ROM folder in it, settings pointing there, a fresh reporter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "settings/program_dir.h"
#include "settings/settings.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tolvmm::set_program_dir(dir.path() + "/");
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    settings.rompath = roms;
  }

  // The emulator image, menu ROM, variables list and splash named as files of the test's folder (none is written).
  void name_files_in_dir() {
    settings.emulator_image = dir.file("tolvane.gba");
    settings.romfile = dir.file("menu.gba");
    settings.varsfile = dir.file("vars.txt");
    settings.splashfile = dir.file("splash.raw");
  }

  // What the runs of this test logged.
  const std::string& log_text() const { return reporter.log; }
  void clear_log() { reporter.clear(); }
  // The settings as a front end holds them after the runs: the test's record with every reported change applied.
  tolvmm::Settings after_changes() const {
    tolvmm::Settings s = settings;
    for (const tolvmm::SettingChange& c : reporter.changes) tolvmm::apply_change(s, c);
    return s;
  }

  fixtures::TempDir dir;
  std::string roms;
  tolvmm::Settings settings;
  fixtures::RecordingReporter reporter;
};
