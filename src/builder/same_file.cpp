// The inputs of a run by role, and the identity test that keeps an output from overwriting one of them.
#include "builder/same_file.h"

#include "builder/rom_folder.h"
#include "platform/dir_list.h"
#include "platform/file_identity.h"

namespace tolvmm {

namespace {

constexpr const char* kMenuRom = "the menu ROM";
constexpr const char* kEmulator = "the emulator image";
constexpr const char* kSplash = "the splash picture";
constexpr const char* kVarsList = "the variables list";
constexpr const char* kSettingsFile = "the settings file";
constexpr const char* kGame = "a game in the ROM folder";

void add_games(std::vector<RoleFile>& files, const std::string& rompath, const std::vector<std::string>& games) {
  for (const std::string& name : games) files.push_back({kGame, rompath + name});
}

}  // namespace

std::vector<RoleFile> make_rom_inputs(const RunInputs& inputs, const Settings& settings,
                                      const std::vector<std::string>& games) {
  std::vector<RoleFile> files = {{kEmulator, inputs.emulator}};
  if (settings.usesplash) files.push_back({kSplash, inputs.splash});
  if (settings.lookupname || settings.usevars) files.push_back({kVarsList, inputs.list});
  if (!inputs.settings_file.empty()) files.push_back({kSettingsFile, inputs.settings_file});
  add_games(files, settings.rompath, games);
  return files;
}

std::vector<RoleFile> log_guarded_files(const RunInputs& inputs, const std::string& rompath) {
  std::vector<RoleFile> files = {
      {kMenuRom, inputs.output}, {kEmulator, inputs.emulator}, {kSplash, inputs.splash}, {kVarsList, inputs.list}};
  if (!inputs.settings_file.empty()) files.push_back({kSettingsFile, inputs.settings_file});
  // Every game, past the cap of a run too; the folder as a run normalises it.
  std::string folder = rompath;
  add_final_separator(folder);
  std::vector<std::string> games;
  platform::list_dir(folder, [&](const platform::DirEntry& e) {
    if (e.kind == platform::EntryKind::File && (has_extension(e.name, ".NES") || has_extension(e.name, ".ZIP")))
      games.push_back(e.name);
    return true;
  });
  add_games(files, folder, games);
  return files;
}

const char* same_file_role(const std::string& path, const std::vector<RoleFile>& files) {
  platform::FileIdentity target;
  if (!platform::file_identity(path, target)) return nullptr;
  for (const RoleFile& f : files) {
    platform::FileIdentity other;
    if (platform::file_identity(f.path, other) && other == target) return f.role;
  }
  return nullptr;
}

}  // namespace tolvmm
