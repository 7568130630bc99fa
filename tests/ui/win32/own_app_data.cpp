// Each run of the dialog's tests keeps the window's own settings file (%APPDATA%\tolvmm\window.ini) in a folder of its
// own, which the dialogs it starts inherit: no test reads the choices another left in the prefix's profile.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/utf16.h"
#include "support/fixtures.h"

namespace {

class OwnAppData : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<fixtures::TempDir>();
    ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", tolvmm::platform::to_utf16(dir_->path()).c_str()));
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<fixtures::TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const kOwnAppData = ::testing::AddGlobalTestEnvironment(new OwnAppData);

}  // namespace
