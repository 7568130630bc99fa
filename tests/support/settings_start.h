// A test of the settings at start-up: the program's folder in a fresh folder of the test's own, and the start-up
// sequence over a settings file there.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/path_rules.h"
#include "settings/program_dir.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

class SettingsStartTest : public ::testing::Test {
 protected:
  void SetUp() override { tolvmm::set_program_dir(dir.path() + tolvmm::platform::kPathSeparator); }

  const std::string& log_text() const { return reporter.log; }

  // The start-up sequence over a settings file holding text.
  tolvmm::Settings start_with(const std::string& text) {
    fixtures::write_text(dir.file("tolvmmw.ini"), text);
    tolvmm::Settings s;
    tolvmm::startup_settings(s, dir.file("tolvmmw.ini"), reporter);
    return s;
  }

  fixtures::TempDir dir;
  fixtures::RecordingReporter reporter;
};
