// The files a run reads, each by its role, and whether a file about to be written is one of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "builder/reporter.h"
#include "builder/rom_folder.h"
#include "platform/file_identity.h"
#include "settings/run_inputs.h"
#include "settings/settings.h"

namespace tolvmm {

// A file and what it is to the run; role reads "the emulator image", "a game in the ROM folder".
struct RoleFile {
  RoleFile(const char* role_of_file, std::string path_of_file) : role(role_of_file), path(std::move(path_of_file)) {}
  const char* role;
  std::string path;
  // The file's identity when the folder listing gave it already (so that it need not be looked up again).
  bool identity_known = false;
  platform::FileIdentity identity;
};

// What Make Rom must not overwrite with settings as they stand: the emulator image, the splash when used, the variables
// list when used, the settings file (when there is one) and every game in the ROM folder, whether the run takes it or
// leaves it out of a full menu (each with its identity from the listing, as for log_guarded_files).
// listing, when it is of rompath, is the run's listing of it, which the games are then taken from.
std::vector<RoleFile> make_rom_inputs(const RunInputs& inputs, const Settings& settings,
                                      const FolderListing* listing = nullptr);

// What a log saved after a run must not overwrite, whatever the switches say: the menu ROM, the emulator image, the
// splash, the variables list, the settings file (when there is one) and every game in rompath. A game the folder
// lists as a regular file has its identity from the listing and the folder's device, and is not looked up by name,
// unless the mount table names a mount point of its name or cannot be read. parts are the menu ROMs of a split set
// the run wrote, guarded as the menu ROM is. listing, when it is of rompath, is the run's listing of it: the folder
// is then neither listed nor looked at again.
std::vector<RoleFile> log_guarded_files(const RunInputs& inputs, const std::string& rompath,
                                        const std::vector<std::string>& parts = {},
                                        const FolderListing* listing = nullptr);

// The role of what a log saved to path would overwrite (log_guarded_files), or "the settings file" when path leads
// where the settings file (inputs.settings_file) is to be made (by --save, after the log); nullptr when it is none.
const char* log_file_role(const std::string& path, const RunInputs& inputs, const std::string& rompath,
                          const std::vector<std::string>& parts = {}, const FolderListing* listing = nullptr);

// Tells that Make Rom will not write output (configured as the log names it, path absolute) because it is the input
// of this role: "Error creating FILE file, it is ROLE" in the log, and the failure "not writing PATH, it is ROLE".
void refuse_output(Reporter& reporter, const std::string& configured, const std::string& path, const char* role);

// The role of the first of files that is the same file as path (by identity, so that no link or other spelling gets
// past); nullptr when none is, or when nothing exists at path.
const char* same_file_role(const std::string& path, const std::vector<RoleFile>& files);

}  // namespace tolvmm
