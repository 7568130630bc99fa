// The program's own folder and the rule that finds configured file names from it.
#include "settings/program_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/path_rules.h"
#include "platform/program_path.h"

namespace tolvmm {

namespace {

struct Dirs {
  bool known = false;
  std::string program;  // where the program keeps its own files
  std::string data;     // where the files installed with it (the readme) lie
  std::string problem;  // why the program's folder could not be made, or empty
};

Dirs& dirs() {
  static Dirs d;
  return d;
}

#ifndef _WIN32
// A Windows program keeps its files in its own folder; only the POSIX layout of an installed program needs these.
std::string with_separator(std::string dir) {
  if (dir.empty() || dir.back() != platform::kPathSeparator) dir += platform::kPathSeparator;
  return dir;
}

// An installed program lives in PREFIX/bin with its data in PREFIX/share/tolvmm; it cannot write its own folder,
// so what the program keeps for itself goes to the user's configuration folder instead.
std::string installed_data_dir(const std::string& exe_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path bin = fs::path(exe_dir).parent_path();
  if (bin.filename() != "bin") return {};
  const fs::path share = bin.parent_path() / "share" / "tolvmm";
  if (!fs::is_directory(share, ec)) return {};
  return with_separator(share.string());
}

// The program's folder in the user's configuration folder, made when missing; problem says why it could not be.
std::string user_config_dir(std::string& problem) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && platform::is_absolute_path(xdg)) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  std::string dir = with_separator(base) + "tolvmm";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec))
    problem = "Unable to make the settings folder " + dir + ": " + std::strerror(ec ? ec.value() : ENOTDIR);
  return with_separator(dir);
}
#endif

void establish() {
  Dirs& d = dirs();
  if (d.known) return;
  d.known = true;
  d.program = platform::directory_of(platform::program_path());
#ifndef _WIN32
  if (const std::string data = installed_data_dir(d.program); !data.empty()) {
    d.data = data;
    if (const std::string config = user_config_dir(d.problem); !config.empty()) d.program = config;
    return;
  }
#endif
  d.data = d.program;
}

}  // namespace

const std::string& program_dir() {
  establish();
  return dirs().program;
}

const std::string& program_dir_problem() {
  establish();
  return dirs().problem;
}

const std::string& data_dir() {
  establish();
  return dirs().data;
}

void set_program_dir(std::string dir) {
  Dirs& d = dirs();
  d.known = true;
  d.problem.clear();
  d.program = dir;
  d.data = std::move(dir);
}

std::string resolve_path(const std::string& name) {
  if (platform::is_absolute_path(name)) return name;
  return program_dir() + name;
}

std::string default_ini_path() { return program_dir() + "tolvmmw.ini"; }

}  // namespace tolvmm
