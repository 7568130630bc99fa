// The guard of what is written after a run: the run's own listing of the ROM folder gives the games it guards, as a
// listing made by the guard itself does.
#include "builder/same_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "builder/run_action.h"
#include "settings/run_inputs.h"
#include "support/fixtures.h"
#include "support/run_folder.h"

using namespace tolvmm;

namespace {

class SameFileTest : public RunFolderTest {
 protected:
  void SetUp() override {
    RunFolderTest::SetUp();
    name_files_in_dir();
    fixtures::write_file(settings.emulator_image, fixtures::make_bytes(1001, 9));
    // A full folder: of 4097 games the last by name is left out of every menu, yet guarded all the same.
    for (int i = 0; i < 4097; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/g%04d.nes", i);
      fixtures::write_file(roms + name, fixtures::make_bytes(20, static_cast<unsigned>(i)));
    }
    fixtures::write_text(roms + "/notes.txt", "no game");
    ASSERT_EQ(::symlink((roms + "/g0001.nes").c_str(), dir.file("link.nes").c_str()), 0);
    ASSERT_EQ(::link((roms + "/g0002.nes").c_str(), dir.file("hard.bin").c_str()), 0);
  }

  // The ROM folder as the run listed it: through run_action, as tolvmm takes it.
  FolderListing run_listing() {
    FolderListing listing;
    RunOptions options;
    options.listing = &listing;
    EXPECT_TRUE(run_action(Action::ListRoms, settings, reporter, options));
    return listing;
  }
};

TEST_F(SameFileTest, TheRunsListingGuardsWhatAListingOfItsOwnGuards) {
  const FolderListing listing = run_listing();
  ASSERT_TRUE(listing.listed);
  EXPECT_EQ(listing.games.size(), 4097u);
  const RunInputs inputs = resolve_inputs(settings, "");
  const struct {
    std::string path;
    const char* role;
  } cases[] = {
      {roms + "/g0000.nes", "a game in the ROM folder"},
      {roms + "/g4096.nes", "a game in the ROM folder"},  // the one a menu leaves out
      {roms + "//g0003.nes", "a game in the ROM folder"},
      {dir.file("link.nes"), "a game in the ROM folder"},
      {dir.file("hard.bin"), "a game in the ROM folder"},
      {settings.emulator_image, "the emulator image"},
      {roms + "/notes.txt", nullptr},
      {dir.file("new.log"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const char* from_run = log_file_role(c.path, inputs, roms, {}, &listing);
    const char* own = log_file_role(c.path, inputs, roms);
    EXPECT_STREQ(from_run, c.role);
    EXPECT_STREQ(own, c.role);
  }
}

// The games the guard takes are the run's: a folder put in the ROM folder's place after the run does not hide them
// from it, and a listing of another folder is not taken for this one's.
TEST_F(SameFileTest, TheGuardTakesTheGamesTheRunListed) {
  const FolderListing listing = run_listing();
  const RunInputs inputs = resolve_inputs(settings, "");
  ASSERT_EQ(std::rename(roms.c_str(), dir.file("moved").c_str()), 0);
  fixtures::make_dir(roms);
  const std::string game = dir.file("moved") + "/g0005.nes";
  EXPECT_STREQ(log_file_role(game, inputs, roms, {}, &listing), "a game in the ROM folder");
  EXPECT_EQ(log_file_role(game, inputs, roms), nullptr);
  EXPECT_EQ(log_file_role(game, inputs, roms + "/", {}, &listing), std::string("a game in the ROM folder"));
  FolderListing other;
  ASSERT_TRUE(list_folder(roms, other));
  EXPECT_EQ(log_file_role(game, inputs, dir.file("moved"), {}, &other), std::string("a game in the ROM folder"));
}

}  // namespace
