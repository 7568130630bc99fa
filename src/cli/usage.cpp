// What tolvmm --help prints: the commands, the options, the exit statuses.
#include "cli/usage.h"

namespace tolvmm {

const char* usage_text() {
  return "Usage: tolvmm COMMAND [OPTIONS]\n"
         "Builds a Game Boy Advance menu ROM from the Tolvane NES emulator and NES games (.nes, or the first member\n"
         "of a .zip), with the settings of the window tolvmmw; options change them for one run.\n"
         "\n"
         "Commands:\n"
         "  list    list the game files in the ROM folder (List Roms)\n"
         "  menu    preview the menu: the title each game gets (List Menu)\n"
         "  check   report unknown games, bad and over dumps, mappers the emulator may not support (Check Bad)\n"
         "  make    write the menu ROM (Make Rom)\n"
         "  size    estimate the menu ROM's size, with and without padding (Check Size)\n"
         "\n"
         "Options (the key in the settings file in brackets):\n"
         "  --ini FILE                          read and --save FILE instead of tolvmmw.ini (see tolvmm(1), FILES)\n"
         "  --roms DIR                          the ROM folder [rompath]\n"
         "  --emulator FILE                     the emulator image [tolvane]\n"
         "  --out FILE                          the menu ROM to write [romfile]\n"
         "  --vars FILE                         the variables list [varsfile]\n"
         "  --splash FILE                       the splash picture [splashfile]\n"
         "  --number / --no-number              number the menu entries [number]\n"
         "  --small / --no-small                mark games small enough for multiboot with \"* \" [showsmall]\n"
         "  --lookup-names / --no-lookup-names  use the game's name from the variables list [lookupname]\n"
         "  --clean / --no-clean                cut names before the first \"(\", \",\" or \"[\" [cleanlist]\n"
         "  --use-vars / --no-use-vars          put the game's two variables into its entry [usevars]\n"
         "  --pad / --no-pad                    pad the ROM to the next power of two, for multiboot [padsize]\n"
         "  --use-splash / --no-use-splash      put the splash picture after the emulator [usesplash]\n"
         "  --jobs N                            threads that read games ahead (default: one per core; 1: none)\n"
         "  --log FILE                          after the action, save the whole log to FILE (CR LF line ends)\n"
         "  --save                              after the action, write the settings back to the settings file\n"
         "  -q, --quiet                         do not print the log\n"
         "  --progress / --no-progress          the game being worked on, on standard error: shown even when that\n"
         "                                      is no terminal or with -q / never (default: on a terminal)\n"
         "  --json                              print the run as one JSON document instead of the log (below)\n"
         "  -h, --help                          print this help and exit\n"
         "  --version                           print the version and exit\n"
         "\n"
         "Exit status: 0 the action succeeded; 1 it failed; 2 a usage error, or a --ini FILE that cannot be read;\n"
         "3 check ran to its end and raised an alert; 128 + N when signal N ended it (Ctrl+C: 130).\n";
}

}  // namespace tolvmm
