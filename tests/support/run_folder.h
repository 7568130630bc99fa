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
    set_program_dir(dir.path() + "/");
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    settings.rompath = roms;
  }

  // What the runs of this test logged.
  const std::string& log_text() const { return reporter.log; }
  void clear_log() { reporter.clear(); }
  // The settings as a front end holds them after the runs: the test's record with every reported change applied.
  Settings after_changes() const {
    Settings s = settings;
    for (const SettingChange& c : reporter.changes) apply_change(s, c);
    return s;
  }

  fixtures::TempDir dir;
  std::string roms;
  Settings settings;
  fixtures::RecordingReporter reporter;
};
