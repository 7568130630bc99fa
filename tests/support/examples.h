// The bundled examples as the tests run them: their folder, and a tolvmm command line over all of their files.
#pragma once

#include <string>
#include <vector>

namespace fixtures {

inline const std::string kExamples = std::string(TOLVMM_SOURCE_DIR) + "/examples";

// command on the examples' settings file, games, emulator, variables list and splash.
inline std::vector<std::string> examples_command(const std::string& command) {
  return {command,
          "--ini", kExamples + "/tolvmmw.ini",
          "--roms", kExamples + "/roms",
          "--emulator", kExamples + "/tolvane.gba",
          "--vars", kExamples + "/TolvaneVarsList.txt",
          "--splash", kExamples + "/splash.raw"};
}

}  // namespace fixtures
