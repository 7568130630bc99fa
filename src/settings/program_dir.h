// The program's own folder, and how configured file names are found from it.
#pragma once

#include <string>

namespace tolvmm {

// The folder of the running program, with its final separator; every file the program keeps for itself lies there.
const std::string& program_dir();

// Why the folder program_dir() names does not exist, naming it and giving the system's reason; empty when it does.
// Only an installed program makes its folder (in the user's configuration folder), and a front end tells the user
// when that failed: the settings cannot be saved there.
const std::string& program_dir_problem();

// Where the files installed with the program (its readme) lie: program_dir() for an unpacked build.
const std::string& data_dir();

// Tests and front ends may point the program's folder elsewhere (both folders become dir).
void set_program_dir(std::string dir);

// A configured file name: used unchanged when absolute, otherwise taken relative to program_dir() by concatenation.
std::string resolve_path(const std::string& name);

// The settings file beside the program.
std::string default_ini_path();

}  // namespace tolvmm
