// What tolvmm --help and tolvmm help COMMAND print: the commands, their options, the exit statuses.
#include "cli/usage.h"

#include <string_view>

namespace tolvmm {

namespace {

// No line of the help is wider, so that it reads whole on the smallest terminal.
constexpr std::size_t kHelpColumns = 80;

// Which commands an option changes anything for, one bit per command in the order of the help; kCommon marks the
// options of every command, which a command's help shows apart.
enum : unsigned {
  // Each command has a bit of its own, so an option's commands are joined with | and tested with
  // &: kMake | kSize is 8 + 16 = 24, and 24 & kCheck (4) is 0, which leaves such an option out of
  // check's help. A further command needs an unused bit, which must also be added to kEvery; 64 is
  // taken by kCommon.
  kList = 1,
  kMenu = 2,
  kCheck = 4,
  kMake = 8,
  kSize = 16,
  kGames = 32,
  kEvery = 63,
  // The 64 belongs to no command and only tells 127 from kEvery's 63. An option marked kEvery,
  // such as --roms, is therefore listed among a command's own options, while one marked kCommon
  // goes under the heading for every command.
  kCommon = 64 | kEvery
};

// One row for each command that runs an action. The bit selects the command's rows of kOptionHelp,
// and the texts are wrapped when printed, so they hold no line breaks of their own.
struct CommandHelp {
  std::string_view name;
  unsigned bit;
  const char* summary;  // its line in the whole help
  const char* about;    // the paragraph that opens its own help
  const char* succeeded;  // what exit status 0 says
  const char* failed;     // and 1
};

// The order here is the order of the commands in the whole help. kHelpCommand has no row, so
// command_usage finds nothing for it.
constexpr CommandHelp kCommandHelp[] = {
    {"list", kList, "list the game files in the ROM folder (List Roms)",
     "Lists the game files of the ROM folder (.nes and .zip, at most 4096), sorted by name: the window's List Roms.",
     "it succeeded", "it failed"},
    {"menu", kMenu, "preview the menu: the title each game gets (List Menu)",
     "Previews the menu: the title each game gets, numbered and marked as the switches say (List Menu).",
     "it succeeded", "it failed"},
    {"check", kCheck, "report unknown games, bad and over dumps, mappers the emulator may not support (Check Bad)",
     "Reports games unknown to the variables list, bad dumps ([b), over dumps ([o) and mappers the emulator may not "
     "support (Check Bad). It needs the list, and looks the games' names up in it whatever --no-lookup-names says.",
     "it ran to its end and raised no alert", "it failed"},
    {"make", kMake, "write the menu ROM (Make Rom)",
     "Writes the menu ROM (Make Rom): the emulator image, the splash picture with --use-splash, then each game behind "
     "its entry header. A failed run leaves no partial ROM and keeps an earlier one.",
     "the ROM is written", "it failed, or the ROM holds no game"},
    {"size", kSize, "estimate the menu ROM's size, with and without padding (Check Size)",
     "Estimates the menu ROM's size with and without padding (Check Size); a size above 256 Mbit, more than a "
     "cartridge holds, is warned of.",
     "it succeeded", "it failed"},
    {"games", kGames, "write the games file: the games the menu takes, in order, with their titles",
     "Writes the games file of the ROM folder to standard output (or --to FILE): every game the menu would take, in "
     "menu order, one a line as FILE<TAB>TITLE, the title before numbering and the small mark. Edited, it is read "
     "back with --games FILE.",
     "it succeeded", "it failed"},
};

// An option of the help and the commands it matters to. The mask only decides where the option is
// shown; it does not restrict which commands accept it.
struct OptionHelp {
  const char* option;  // as the help shows it: "--roms DIR", "--[no-]pad"
  const char* text;
  unsigned commands;
};

// Both the whole help and each command's help keep this order. An option of up to 20 characters
// shares a line with its text, since two blanks go before it and at least one after it within the
// 23 of kOptionColumn; a longer one gets a line to itself.
constexpr OptionHelp kOptionHelp[] = {
    {"--ini FILE", "read and --save this settings file, not tolvmmw.ini", kCommon},
    {"--roms DIR", "the ROM folder [rompath]", kEvery},
    {"--games FILE", "only the games FILE lists, in its order, with its titles", kEvery},
    {"--to FILE", "games: write the games file to FILE, not standard output", kGames},
    {"--emulator FILE", "the emulator image [tolvane]", kMake | kSize},
    {"--out FILE", "the menu ROM to write [romfile]", kMake},
    {"--vars FILE", "the variables list [varsfile]", kMenu | kCheck | kMake | kGames},
    {"--splash FILE", "the splash picture [splashfile]", kMake | kSize},
    {"--[no-]number", "number the menu entries [number]", kMenu | kMake},
    {"--[no-]small", "mark games small enough for multiboot (\"* \") [showsmall]", kMenu | kMake},
    {"--[no-]lookup-names", "use the game's name from the variables list [lookupname]", kMenu | kMake | kGames},
    {"--[no-]clean", "cut names before the first \"(\", \",\" or \"[\" [cleanlist]", kMenu | kMake | kGames},
    {"--[no-]use-vars", "put the game's two variables into its entry [usevars]", kMenu | kMake},
    {"--[no-]pad", "pad the ROM to a power of two, for multiboot [padsize]", kMake | kSize},
    {"--[no-]use-splash", "put the splash picture after the emulator [usesplash]", kMake | kSize},
    {"--cart-size SIZE", "the cartridge: 4M, 8M, 16M, 32M or bytes (default 32M)", kMake | kSize},
    {"--split", "a larger set as menu ROMs STEM-1.EXT, STEM-2.EXT, ...", kMake | kSize},
    {"--jobs N", "threads that read games ahead (one per core; 1: none)", kMenu | kCheck | kMake | kGames},
    {"--log FILE", "after the action, save the log to FILE (CR LF line ends)", kCommon},
    {"--save", "after the action, write the settings to the settings file", kCommon},
    {"-q, --quiet", "do not print the log", kCommon},
    {"--[no-]progress",
     "the game being worked on, on standard error: --progress always, --no-progress never (default: on a terminal, "
     "when the log is printed)",
     kCommon},
    {"--json", "print the run as one JSON document instead of the log", kCommon},
    {"-h, --help", "print this help and exit", kCommon},
    {"-V, --version", "print the version and exit", kCommon},
};

constexpr std::size_t kCommandColumn = 9;   // "  check  "
constexpr std::size_t kOptionColumn = 23;   // "  --[no-]lookup-names  "

// Appended as it stands, not wrapped, so it ends its own line and has to stay within kHelpColumns
// by itself.
constexpr const char* kOptionsHeading =
    "Options (the key in the settings file in brackets; --[no-]X: --X or --no-X):\n";
constexpr const char* kNoSettingsFile =
    "Without a settings file, the ROM folder is the current folder and the files (tolvane.gba, TolvaneMenu.gba, "
    "TolvaneVarsList.txt, splash.raw) are taken from it; see tolvmm(1).";
constexpr std::size_t kStatusColumn = 9;  // "  128+N  "

// head, padded to indent columns (on a line of its own when it is wider), then text in words over lines of at most
// kHelpColumns, each further line indented by indent.
void append_wrapped(std::string& out, std::string_view head, std::size_t indent, std::string_view text) {
  std::string line(head);
  // The + 1 keeps at least one blank between head and text: with an indent of 23, a head of 22
  // still shares the line and one of 23 does not. An empty head is exempt, or a paragraph with
  // indent 0 would begin with an empty line (0 + 1 > 0).
  if (!line.empty() && line.size() + 1 > indent) {
    out += line + "\n";
    line.clear();
  }
  // The line is shorter than indent here, or both are zero, so this only ever adds blanks and cuts
  // nothing off.
  line.resize(indent, ' ');
  bool line_has_word = false;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The last word has no space after it, and text must then become empty to end the loop; npos +
    // 1 would wrap round to 0 and take the same word again without end.
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // A line may be exactly kHelpColumns wide: 74 columns, a blank and a word of 5 make 80 and
    // stay together, while a word of 6 moves to the next line. The first word of a line is placed
    // whatever its length, so a word too wide for any line overflows instead of leaving a blank
    // line before it. Widths are counted in bytes, which equal columns for the ASCII texts used
    // here.
    if (line_has_word && line.size() + 1 + word.size() > kHelpColumns) {
      out += line + "\n";
      line.assign(indent, ' ');
      line_has_word = false;
    }
    if (line_has_word) line += ' ';
    line += word;
    line_has_word = true;
  }
  // The last line is still unwritten when the words run out, so the output always ends with a line
  // break.
  out += line + "\n";
}

// The options of the table that act on commands, and are (or are not) common to all.
void append_options(std::string& out, unsigned commands, bool common) {
  for (const OptionHelp& o : kOptionHelp) {
    // The mask test alone would let common options through for any command, as kCommon contains
    // every command's bit; comparing the whole value separates the two groups. For size (16),
    // --roms (63) passes with common false, --ini (127) with common true, and --to (32) with
    // neither.
    if ((o.commands & commands) != 0 && (o.commands == kCommon) == common)
      append_wrapped(out, std::string("  ") + o.option, kOptionColumn, o.text);
  }
}

// The exit statuses, 0 and 1 as the command words them; the alert's status only where check is one of commands.
void append_exit_statuses(std::string& out, const char* succeeded, const char* failed, unsigned commands) {
  out += "\nExit status:\n";
  append_wrapped(out, "  0", kStatusColumn, succeeded);
  append_wrapped(out, "  1", kStatusColumn, failed);
  append_wrapped(out, "  2", kStatusColumn, "a usage error, or a --ini or --games FILE that cannot be read");
  // The bit test admits both check's own help (4) and the whole help (63); the equality then picks
  // the wording, since only the whole help has to name the command. For make (8) the line is left
  // out.
  if ((commands & kCheck) != 0)
    append_wrapped(out, "  3", kStatusColumn, commands == kCheck ? "it ran to its end and raised an alert"
                                                                 : "check ran to its end and raised an alert");
  append_wrapped(out, "  128+N", kStatusColumn, "signal N ended it (Ctrl+C: 130)");
}

std::string whole_usage() {
  std::string out = "Usage: tolvmm COMMAND [OPTIONS]\n       tolvmm help [COMMAND]\n";
  // An empty head with indent 0 makes a plain paragraph from the left edge.
  append_wrapped(out, "", 0,
                 "Builds a Game Boy Advance menu ROM from the Tolvane NES emulator and NES games (.nes, or the first "
                 "member of a .zip), with the settings of the window tolvmmw; options change them for one run.");
  out += "\nCommands (the options of one: tolvmm help COMMAND, or tolvmm COMMAND --help):\n";
  for (const CommandHelp& c : kCommandHelp) append_wrapped(out, "  " + std::string(c.name), kCommandColumn, c.summary);
  out += "\n";
  out += kOptionsHeading;
  // The whole table is printed without looking at the masks, so common options stay among the
  // others here.
  for (const OptionHelp& o : kOptionHelp) append_wrapped(out, std::string("  ") + o.option, kOptionColumn, o.text);
  out += "\n";
  append_wrapped(out, "", 0, kNoSettingsFile);
  append_exit_statuses(out, "the action succeeded", "it failed, or make's ROM holds no game", kEvery);
  return out;
}

}  // namespace

const std::string& usage_text() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls cost nothing. C++ makes the initialisation of a local static happen once even
  // if threads arrive together.
  static const std::string text = whole_usage();
  return text;
}

std::string command_usage(std::string_view command) {
  for (const CommandHelp& c : kCommandHelp) {
    if (c.name != command) continue;
    std::string out = "Usage: tolvmm " + std::string(c.name) + " [OPTIONS]\n";
    append_wrapped(out, "", 0, c.about);
    out += "\n";
    out += kOptionsHeading;
    // Own options first, then the common ones, with the same bit in both calls. For list this
    // gives just --roms and --games; as those two are marked kEvery, no command's list is empty.
    append_options(out, c.bit, false);
    out += "\nOptions of every command:\n";
    append_options(out, c.bit, true);
    out += "\n";
    // The lists above leave out options that act only on other commands, so this paragraph says
    // that they are accepted all the same. The std::string is needed to join the two literals, and
    // it lives until the call returns, as long as the views into it are used.
    append_wrapped(out, "", 0,
                   std::string("Every command takes every option: those of other commands change only what --save "
                               "writes. ") +
                       kNoSettingsFile);
    append_exit_statuses(out, c.succeeded, c.failed, c.bit);
    return out;
  }
  // Reached for help, an empty word or any name not spelt exactly as in the table; a caller can
  // tell this from a real help text, which is never empty.
  return {};
}

}  // namespace tolvmm
