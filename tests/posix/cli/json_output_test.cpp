// tolvmm --json: one valid JSON document on stdout for every command, the examples' documents whole, and odd names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "support/examples.h"
#include "support/fixtures.h"
#include "version.h"

namespace {

using fixtures::Bytes;
using fixtures::kExamples;
using fixtures::TempDir;
using nlohmann::json;

// The document on stdout, parsed strictly (invalid UTF-8 fails the parse); null when it is not one JSON document.
json parse_document(const std::string& out) {
  json doc = json::parse(out, nullptr, false);
  if (doc.is_discarded()) ADD_FAILURE() << "stdout is not one JSON document:\n" << out;
  return doc;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A text of the document as the bytes it stands for: key + "_bytes" when there is one, else the text itself.
std::string bytes_of(const json& object, const std::string& key) {
  if (object.contains(key + "_bytes")) return from_hex(object.at(key + "_bytes").get<std::string>());
  return object.at(key).get<std::string>();
}

std::vector<std::string> example_args(const std::string& command, const std::string& log) {
  std::vector<std::string> args = fixtures::examples_command(command);
  args.insert(args.end(), {"--log", log, "--json"});
  return args;
}

// What is known of each example game: its CRC and variables are those of the examples' variables list.
struct ExampleGame {
  std::string file, display_name, title;
  std::uint32_t size;
  std::string crc, database_name;  // no database name: not in the list
  std::optional<std::pair<int, int>> vars;
  int mapper;
  std::vector<std::string> alerts;
};
const std::vector<ExampleGame> kExampleGames = {
    {"Brick Wall (PD) [b1].nes", "Brick Wall (PD) [b1]", "* 1. Brick Wall", 49168, "e2b71db5", "Brick Wall (PD) [b1]",
     std::pair{3, 3}, 4, {"bad_dump"}},
    {"Cave Runner (PD).nes", "Cave Runner (PD)", "* 2. Cave Runner", 24592, "8fdfc04b", "Cave Runner (PD)",
     std::pair{1, 4}, 0, {}},
    {"Mapper Lab (PD).nes", "Mapper Lab (PD).nes", "* 3. Mapper Lab", 40976, "8e167f7e", "", std::nullopt, 69,
     {"unknown_rom", "unsupported_mapper"}},
    {"Rocket Loop (PD).zip", "Rocket Loop (PD)", "* 4. Rocket Loop", 65552, "dccc11b5", "Rocket Loop (PD)",
     std::pair{2, 0}, 3, {}},
    {"Star Garden (PD) [!].nes", "Star Garden (PD) [!]", "  5. Star Garden", 262160, "4f5c8cfe",
     "Star Garden (PD) [!]", std::pair{0, 32}, 1, {}},
    {"Tile Puzzle (PD).nes", "Tile Puzzle (PD)", "* 6. Tile Puzzle", 65552, "fd053c52", "Tile Puzzle (PD)",
     std::nullopt, 2, {}},
};

json example_game(const ExampleGame& g, const std::string& command) {
  json game = {{"file", g.file}};
  if (command == "list") return game["status"] = "listed", game;
  if (command == "size") return game["status"] = "counted", game;
  game["status"] = "prepared";
  game["display_name"] = g.display_name;
  if (command != "check") game["title"] = g.title;
  // Without a games file, a title comes from the database's name when the list has one, else from the file name.
  if (command != "check") game["title_from"] = g.database_name.empty() ? "file_name" : "database";
  game["size"] = g.size;
  game["crc"] = g.crc;
  if (command != "check") game["in_database"] = !g.database_name.empty();
  if (!g.database_name.empty()) game["database_name"] = g.database_name;
  // Check Bad looks up names, not variables.
  if (g.vars && command != "check") game["variables"] = {g.vars->first, g.vars->second};
  game["mapper"] = g.mapper;
  if (command == "check") game["alerts"] = g.alerts;
  return game;
}

TEST(CliJsonTest, TheExamplesGiveTheWholeDocumentOfEachCommand) {
  TempDir dir;
  const std::string out = dir.file("menu.gba");
  const std::string roms = kExamples + "/roms/";
  std::string listing = "Listing roms in " + kExamples + "/roms...........\r\n";
  for (const ExampleGame& g : kExampleGames) listing += g.file + "\r\n";
  struct Case {
    std::string command;
    int status;  // as without --json: check raises alerts
    std::string log;
    json size;  // null: none
  } cases[] = {
      {"list", 0, listing + "Done!\r\n", nullptr},
      {"menu", 0,
       "Testing Menu Output...........\r\n* 1. Brick Wall\r\n* 2. Cave Runner\r\n* 3. Mapper Lab\r\n"
       "* 4. Rocket Loop\r\n  5. Star Garden\r\n* 6. Tile Puzzle\r\nDone!\r\n",
       nullptr},
      {"check", 3,
       "Checking For Bad Roms...........\r\n"
       "Brick Wall (PD) [b1].nes | Brick Wall (PD) [b1] | Alert - Bad Dump!\r\n"
       "Mapper Lab (PD).nes | Alert - Unknown ROM!\r\n"
       "Mapper Lab (PD).nes | Mapper Lab (PD).nes | Alert - May Use Unsupported Mapper - 69!\r\nDone!\r\n",
       nullptr},
      {"make", 0,
       "Adding Rom * 1. Brick Wall - Variables |3|3\r\nAdding Rom * 2. Cave Runner - Variables |1|4\r\n"
       "Adding Rom * 3. Mapper Lab - ROM UNKNOWN TO DATABASE\r\nAdding Rom * 4. Rocket Loop - Variables |2|0\r\n"
       "Adding Rom   5. Star Garden - Variables |0|32\r\nAdding Rom * 6. Tile Puzzle\r\nDone! " + out +
           " ready to flash.\r\n",
       nullptr},
      {"size", 0, "Total Romsize = 4.96 Mbit (650628 bytes)\r\n",
       {{"games", 6}, {"total", 650628}, {"too_big", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto args = example_args(c.command, dir.file("log.txt"));
    args.insert(args.end(), {"--out", out});
    args.push_back("-q");
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, "");
    const json doc = parse_document(r.out);
    json expected = {{"program", "tolvmm"},      {"version", TOLVMM_VERSION}, {"command", c.command},
                     {"succeeded", true},        {"games_found", 6},          {"left_out", 0},
                     {"games", json::array()}};
    for (const ExampleGame& g : kExampleGames) expected["games"].push_back(example_game(g, c.command));
    if (!c.size.is_null()) expected["size"] = c.size;
    if (c.command == "make") expected["rom_written"] = {{"path", out}, {"length", 650628}};
    expected["settings_changed"] = {{{"key", "rompath"}, {"value", roms}}};
    expected["files_left_behind"] = json::array();
    expected["problems"] = json::array();
    expected["log"] = c.log;
    EXPECT_EQ(doc, expected) << doc.dump(2);
    // --log still saves the log text, the same as the document's.
    EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), c.log);
  }
  // make --json writes the same menu ROM as make does.
  const Bytes with_json = fixtures::read_file(out);
  auto args = fixtures::examples_command("make");
  args.insert(args.end(), {"--out", out, "-q"});
  ASSERT_EQ(fixtures::run_cli(args).status, 0);
  EXPECT_EQ(fixtures::read_file(out), with_json);
}

TEST(CliJsonTest, AFailedRunIsStillOneDocumentWithItsExitStatus) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::write_file(dir.file("roms/a.nes"), fixtures::make_ines(0, 1, 1, 2));
  // A name that cannot be opened stops every pass that opens games at that game.
  ASSERT_EQ(::symlink("gone.nes", dir.file("roms/x.nes").c_str()), 0);
  fixtures::write_text(dir.file("run.ini"), "usevars=0\nlookupname=0\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> statuses;  // of the games, in order
    std::string log;
    bool splash_turned_off;
    std::vector<std::string> problems;  // "kind what path", as on standard error
  } cases[] = {
      {{"menu"}, 1, {"prepared", "stopped"},
       "Testing Menu Output...........\r\na\r\nError opening x.nes file, exiting\r\n", false,
       {"failure cannot open game " + dir.file("roms/x.nes")}},
      {{"make", "--splash", dir.file("none.raw"), "--use-splash"}, 1, {"prepared", "stopped"},
       "Splash file not found!\r\nAdding Rom a\r\nError opening x.nes file, exiting\r\n", true,
       {"warning cannot open splash image " + dir.file("none.raw"),
        "failure cannot open game " + dir.file("roms/x.nes")}},
      {{"size", "--emulator", dir.file("none.gba")}, 1, {}, "Tolvane file " + dir.file("none.gba") + " not found!\r\n",
       false, {"failure cannot open emulator image " + dir.file("none.gba")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--ini", dir.file("run.ini"), "--roms", dir.file("roms"), "--emulator",
                             dir.file("roms/a.nes"), "--out", dir.file("menu.gba"), "--json"});
    // A later --emulator wins.
    if (c.args[0] == "size") args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, c.status);
    const json doc = parse_document(r.out);
    EXPECT_EQ(doc["succeeded"], false);
    std::vector<std::string> statuses;
    for (const json& g : doc["games"]) statuses.push_back(g["status"]);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(doc["log"], c.log);
    bool splash_off = false;
    for (const json& change : doc["settings_changed"])
      if (change["key"] == "usesplash" && change["value"] == false) splash_off = true;
    EXPECT_EQ(splash_off, c.splash_turned_off);
    std::vector<std::string> problems;
    for (const json& p : doc["problems"]) {
      problems.push_back(p["kind"].get<std::string>() + " " + p["what"].get<std::string>() + " " +
                         p["path"].get<std::string>());
      EXPECT_EQ(p["reason"], "No such file or directory");
    }
    EXPECT_EQ(problems, c.problems);
  }
}

// The odd names: a newline, bytes that are not UTF-8, 255 bytes (loose and archived), UTF-8 accents, and an archive
// that cannot be listed, in a deep folder; each command's document is valid JSON whose files name the folder's games.
TEST(CliJsonTest, OddNamesGiveValidJsonThatNamesTheFiles) {
  TempDir dir;
  std::string roms = dir.path();
  while (roms.size() < 200) roms += "/" + std::string(40, 'd');
  fixtures::make_dir(roms);
  struct Game {
    std::string name;
    bool valid_utf8;
    const char* skipped;  // the reason in the passes that open games, or null
  } games[] = {
      // In the order of the folder scan (letters compared without case).
      {"broken.zip", true, "archive_unlisted"},
      {"Caf\xc3\xa9 \xc3\x96lfen (E).nes", true, nullptr},
      {"line\nbreak.nes", true, nullptr},
      {std::string(251, 'n') + ".nes", true, nullptr},
      {std::string(251, 'z') + ".zip", true, nullptr},
      {"\xff\xe9 Latin (F).nes", false, nullptr},
  };
  std::uint32_t seed = 20;
  for (const Game& g : games) {
    const std::string path = roms + "/" + g.name;
    if (g.name == "broken.zip") {
      fixtures::write_text(path, "PK\x03\x04 not an archive");
    } else if (g.name.back() == 'p') {
      fixtures::make_zip(path, {{"z.nes", fixtures::make_ines(0, 1, 0, seed++)}});
    } else {
      fixtures::write_file(path, fixtures::make_ines(0, 1, 0, seed++));
    }
  }
  ASSERT_EQ(fixtures::list_names(roms).size(), std::size(games));
  fixtures::write_text(dir.file("run.ini"), "");
  // None of the games is in it; Check Bad needs one.
  fixtures::write_text(dir.file("vars.txt"), "- Sprite following Variables\r\n");

  for (const char* command : {"list", "menu", "check", "make", "size"}) {
    SCOPED_TRACE(command);
    // The emulator is one of the games: make and size need one.
    const std::vector<std::string> base = {command, "--ini", dir.file("run.ini"), "--roms", roms, "--emulator",
                                           roms + "/" + games[1].name, "--out", dir.file("menu.gba"),
                                           "--vars", dir.file("vars.txt"), "--no-use-splash", "--no-use-vars",
                                           "--no-lookup-names", "--log"};
    std::vector<std::string> plain = base, with_json = base;
    plain.push_back(dir.file("plain.txt"));
    with_json.insert(with_json.end(), {dir.file("json.txt"), "--json", "-q"});
    const auto p = fixtures::run_cli(plain);
    const auto r = fixtures::run_cli(with_json);
    // The same run: the same exit status and log, and the log kept out of stdout.
    EXPECT_EQ(r.status, p.status);
    // Check Bad finds none of the games in the list, and says so in its exit status.
    EXPECT_EQ(r.status, std::string(command) == "check" ? 3 : 0) << r.err;
    const std::string log = fixtures::read_text(dir.file("json.txt"));
    EXPECT_EQ(log, fixtures::read_text(dir.file("plain.txt")));
    const json doc = parse_document(r.out);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["command"], command);
    EXPECT_EQ(doc["succeeded"], true);
    EXPECT_EQ(bytes_of(doc, "log"), log);
    // Every command but Check Size names the games in its log, the one that is not UTF-8 too.
    EXPECT_EQ(doc.contains("log_bytes"), std::string(command) != "size");
    EXPECT_EQ(doc.contains("log_bytes"), log.find('\xff') != std::string::npos);

    ASSERT_EQ(doc["games"].size(), std::size(games));
    for (std::size_t i = 0; i < std::size(games); ++i) {
      const Game& g = games[i];
      const json& game = doc["games"][i];
      SCOPED_TRACE(game.dump());
      EXPECT_EQ(bytes_of(game, "file"), g.name);
      EXPECT_EQ(game.contains("file_bytes"), !g.valid_utf8);
      const std::string cmd = command;
      const bool opened = cmd != "list" && cmd != "size";
      std::string status = cmd == "list" ? "listed" : cmd == "size" ? "counted" : "prepared";
      if (g.skipped && cmd != "list") status = "skipped";
      EXPECT_EQ(game["status"], status);
      if (status == "skipped") {
        EXPECT_EQ(game["skipped"], g.skipped);
      }
      if (opened && !g.skipped) {
        EXPECT_EQ(game["size"], 16 + 16384);
        EXPECT_EQ(game["mapper"], 0);
        EXPECT_EQ(game["crc"].get<std::string>().size(), 8u);
        // The display name is the file's name (cut to what the log holds), bytes as they are.
        const std::string display = bytes_of(game, "display_name");
        EXPECT_FALSE(display.empty());
        EXPECT_EQ(g.name.compare(0, display.size(), display), 0);
        if (cmd != "check") {
          EXPECT_FALSE(bytes_of(game, "title").empty());
        }
      }
    }
  }
}

// -q and --progress change nothing of the document, nor of a standard output that cannot take it.
TEST(CliJsonTest, QuietHasNoEffectAndMakeIsSupported) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  const Bytes game = fixtures::make_ines(1, 1, 1, 5);
  fixtures::write_file(dir.file("roms/a.nes"), game);
  fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(1000, 1));
  fixtures::write_text(dir.file("run.ini"), "");
  std::vector<std::string> args = {"make", "--ini", dir.file("run.ini"), "--roms", dir.file("roms"), "--emulator",
                                   dir.file("emu.gba"), "--out", dir.file("menu.gba"), "--no-use-splash",
                                   "--no-use-vars", "--no-lookup-names", "--json"};
  const auto loud = fixtures::run_cli(args);
  args.push_back("-q");
  const auto quiet = fixtures::run_cli(args);
  EXPECT_EQ(loud.status, 0);
  EXPECT_EQ(loud.out, quiet.out);
  // The progress line goes to standard error, never into the document.
  args.push_back("--progress");
  const auto with_progress = fixtures::run_cli(args);
  EXPECT_EQ(with_progress.out, quiet.out);
  EXPECT_NE(with_progress.err.find("a.nes"), std::string::npos) << with_progress.err;
  args.pop_back();
  const json doc = parse_document(quiet.out);
  ASSERT_TRUE(doc.is_object());
  ASSERT_EQ(doc["games"].size(), 1u);
  EXPECT_EQ(doc["games"][0]["crc"], fixtures::crc_hex_after_header(game));
  EXPECT_EQ(doc["games"][0]["title"], "a");
  EXPECT_EQ(doc["games"][0]["size"], game.size());
  EXPECT_EQ(doc["games"][0]["mapper"], 1);

  std::string command = fixtures::shell_word(TOLVMM_CLI_PATH);
  for (const std::string& a : args) command += " " + fixtures::shell_word(a);
  std::string err;
  EXPECT_EQ(fixtures::run_shell(command + " 2>&1 >/dev/full", &err), 1);
  EXPECT_EQ(err, "tolvmm: cannot write to standard output: No space left on device\n");
}

}  // namespace
