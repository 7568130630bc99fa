// The inputs of a run by role, and the identity test that keeps an output from overwriting one of them.
#include "builder/same_file.h"

#include <set>
#include <string_view>

#include "builder/messages.h"
#include "builder/rom_folder.h"
#include "platform/file_identity.h"
#include "platform/file_open.h"
#include "platform/mount_points.h"

namespace tolvmm {

namespace {

constexpr const char* kNotWriting = "not writing";

constexpr const char* kMenuRom = "the menu ROM";
constexpr const char* kEmulator = "the emulator image";
constexpr const char* kSplash = "the splash picture";
constexpr const char* kVarsList = "the variables list";
constexpr const char* kSettingsFile = "the settings file";
constexpr const char* kGame = "a game in the ROM folder";

// Names as the ROM folder compares them: letters in either case alike.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return compare_names(a, b) < 0; }
};

// The last names of the mount points that are named like games. Only the last name is compared, as the folder compares
// names: the table writes the folder's part as the kernel resolved it (its real path, past any link), and the name in
// the case the mount was made under, which on a file system that ignores case need not be the case the folder lists.
// A game that merely shares its name with a mount point elsewhere costs one look-up more.
std::set<std::string, NameLess> mounted_game_names(const std::vector<std::string>& mount_points) {
  std::set<std::string, NameLess> names;
  for (const std::string& point : mount_points) {
    const std::string name = point.substr(point.rfind('/') + 1);
    if (has_extension(name, ".NES") || has_extension(name, ".ZIP")) names.insert(name);
  }
  return names;
}

// Every game the ROM folder holds, past the cap of a run too; the folder as a run normalises it, listed by the run
// (run_listing, when it is of this folder) or else here. A game the folder lists as a regular file has its identity
// from the listing (its inode and the folder's device), unless a file system is mounted on its name (a file
// bind-mounted there): the listing tells the inode underneath the mount, so such a game is looked up by name, and so
// is every game when the mount table cannot be read.
void add_games(std::vector<RoleFile>& files, const std::string& rompath, const FolderListing* run_listing) {
  std::string folder = rompath;
  add_final_separator(folder);
  FolderListing own;
  const FolderListing* listing = run_listing;
  if (listing == nullptr || !listing->listed || listing->folder != folder) {
    // A folder that cannot be listed holds no game to guard.
    list_folder(folder, own);
    listing = &own;
  }
  std::vector<std::string> mount_points;
  const bool mounts_known = listing->folder_known && platform::read_mount_points(mount_points);
  const std::set<std::string, NameLess> mounted = mounted_game_names(mount_points);
  for (const FolderGame& listed : listing->games) {
    RoleFile game{kGame, folder + listed.name};
    game.identity_known =
        mounts_known && listed.inode != 0 && mounted.find(std::string_view(listed.name)) == mounted.end();
    game.identity = {listing->identity.volume, listed.inode};
    files.push_back(std::move(game));
  }
}

}  // namespace

std::vector<RoleFile> make_rom_inputs(const RunInputs& inputs, const Settings& settings,
                                      const FolderListing* listing) {
  std::vector<RoleFile> files = {{kEmulator, inputs.emulator}};
  if (settings.usesplash) files.push_back({kSplash, inputs.splash});
  if (settings.lookupname || settings.usevars) files.push_back({kVarsList, inputs.list});
  if (!inputs.settings_file.empty()) files.push_back({kSettingsFile, inputs.settings_file});
  add_games(files, settings.rompath, listing);
  return files;
}

std::vector<RoleFile> log_guarded_files(const RunInputs& inputs, const std::string& rompath,
                                        const std::vector<std::string>& parts, const FolderListing* listing) {
  std::vector<RoleFile> files = {
      {kMenuRom, inputs.output}, {kEmulator, inputs.emulator}, {kSplash, inputs.splash}, {kVarsList, inputs.list}};
  for (const std::string& part : parts) files.push_back({kMenuRom, part});
  if (!inputs.settings_file.empty()) files.push_back({kSettingsFile, inputs.settings_file});
  add_games(files, rompath, listing);
  return files;
}

const char* log_file_role(const std::string& path, const RunInputs& inputs, const std::string& rompath,
                          const std::vector<std::string>& parts, const FolderListing* listing) {
  if (const char* role = same_file_role(path, log_guarded_files(inputs, rompath, parts, listing))) return role;
  // A settings file that --save is about to create is the settings file all the same.
  const std::string& settings_file = inputs.settings_file;
  std::string log_target, settings_target;
  if (!settings_file.empty() && platform::replaced_path(path, log_target) &&
      platform::replaced_path(settings_file, settings_target) && platform::same_new_file(log_target, settings_target))
    return kSettingsFile;
  return nullptr;
}

const char* same_file_role(const std::string& path, const std::vector<RoleFile>& files) {
  platform::FileIdentity target;
  if (!platform::file_identity(path, target)) return nullptr;
  for (const RoleFile& f : files) {
    platform::FileIdentity other = f.identity;
    if ((f.identity_known || platform::file_identity(f.path, other)) && other == target) return f.role;
  }
  return nullptr;
}

void refuse_output(Reporter& reporter, const std::string& configured, const std::string& path, const char* role) {
  log_message(reporter, kOutputIsInput, configured.c_str(), role);
  report_failure(reporter, kNotWriting, path, std::string("it is ") + role,
                 [](const Problem& p) { return p.what + " " + p.path + ", " + p.reason; });
}

}  // namespace tolvmm
