// The JSON report in this process: every event reaches the front end's own reporter, and each becomes its field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "cli/json_report.h"
#include "support/recording_reporter.h"
#include "version.h"

namespace {

using namespace tolvmm;
using nlohmann::json;

// A Make Rom run with one event of each kind, names that are not UTF-8 among them.
void make_run(Reporter& r) {
  r.message("Adding Rom a\r\n");
  SettingChange folder;
  // A changed setting is named by a pointer to its member in Settings, which the report turns into
  // the key "rompath". A path gives a string; the switch further down gives a JSON boolean.
  folder.path_field = &Settings::rompath;
  // The byte 0xff cannot occur in UTF-8. The report puts U+FFFD in its place and adds the true
  // bytes in hex as "value_bytes"; names and other paths are treated alike.
  folder.value = "/roms\xff/";
  r.report(SettingChanged{folder});
  // The two numbers become "games_found" and "left_out".
  r.report(RunStarted{3, 1});
  r.report(GameFound{"a.nes"});
  GameFacts a;
  a.file = "a.nes";
  a.display_name = "a";
  a.title = "1. a";
  a.size = 16400;
  // The checksum is reported as eight hex digits, so the leading zero has to survive: "0badf00d".
  a.crc = 0x0badf00d;
  a.in_database = true;
  // The flags decide which keys a game gets. The check report further down leaves them at their
  // defaults and has no "variables" and no "database_name".
  a.has_vars = true;
  a.var1 = -1;
  a.var2 = 7;
  a.name_found = true;
  a.database_name = "Alpha";
  a.mapper = 4;
  r.report(GamePrepared{a});
  r.report(Progress{1, 3, 16448});
  r.report(GameFound{"b\xc3.zip"});
  r.report(GameSkipped{"b\xc3.zip", SkipReason::TooLarge});
  r.report(Progress{2, 3, 16448});
  SettingChange splash;
  splash.switch_field = &Settings::usesplash;
  splash.on = false;
  r.report(SettingChanged{splash});
  // This game is found but neither prepared nor skipped before the run ends in failure, which
  // makes its status "stopped".
  r.report(GameFound{"c.nes"});
  r.report(FileLeftBehind{"/out/.tolvmm-\xfe"});
  Problem p;
  p.kind = ProblemKind::Warning;
  p.what = "cannot open splash image";
  p.path = "/s\xe9.raw";
  p.reason = "No such file or directory";
  r.report(ProblemMet{p});
  r.report(RomWritten{"/out/menu.gba", 65536});
  // A written ROM does not make the run a success: "succeeded" follows this event alone, and
  // "rom_written" is kept beside it.
  r.report(RunEnded{false});
}

TEST(JsonReportTest, PassesEveryEventOnAndReportsEachOne) {
  // One recorder gets the run directly, the other through the report. Equal records show that
  // nothing is lost, added or reordered on the way. The recorder must outlive the report that
  // passes events to it.
  fixtures::RecordingReporter direct, behind;
  make_run(direct);
  JsonReport report("make", behind);
  make_run(report);
  EXPECT_EQ(behind.events, direct.events);
  EXPECT_EQ(behind.log, direct.log);
  EXPECT_FALSE(report.cancelled());

  std::string text, error;
  ASSERT_TRUE(report.document(text, error)) << error;
  ASSERT_EQ(text.back(), '\n');
  const json doc = json::parse(text);  // strict: throws on anything that is not UTF-8
  const json expected = json::parse(R"({
    "program": "tolvmm", "version": ")" TOLVMM_VERSION R"(", "command": "make", "succeeded": false,
    "games_found": 3, "left_out": 1,
    "games": [
      {"file": "a.nes", "status": "prepared", "display_name": "a", "title": "1. a", "size": 16400,
       "crc": "0badf00d", "in_database": true, "database_name": "Alpha", "variables": [-1, 7], "mapper": 4},
      {"file": "b\ufffd.zip", "file_bytes": "62c32e7a6970", "status": "skipped", "skipped": "too_large"},
      {"file": "c.nes", "status": "stopped"}
    ],
    "rom_written": {"path": "/out/menu.gba", "length": 65536},
    "settings_changed": [
      {"key": "rompath", "value": "/roms\ufffd/", "value_bytes": "2f726f6d73ff2f"},
      {"key": "usesplash", "value": false}
    ],
    "files_left_behind": [{"path": "/out/.tolvmm-\ufffd", "path_bytes": "2f6f75742f2e746f6c766d6d2dfe"}],
    "problems": [{"kind": "warning", "what": "cannot open splash image", "path": "/s\ufffd.raw",
                  "path_bytes": "2f73e92e726177", "reason": "No such file or directory"}],
    "log": "Adding Rom a\r\n"
  })");
  EXPECT_EQ(doc, expected) << doc.dump(2);
  // Keys in the order the README gives.
  const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(text);
  // The comparison above cannot see the order of keys, since nlohmann's plain json sorts them;
  // ordered_json keeps them as they stand in the text.
  std::string keys;
  for (const auto& item : in_order.items()) keys += item.key() + " ";
  EXPECT_EQ(keys, "program version command succeeded games_found left_out games rom_written settings_changed "
                  "files_left_behind problems log ");
}

TEST(JsonReportTest, CheckSizeAndListingHaveTheirOwnFields) {
  fixtures::RecordingReporter behind;
  JsonReport check("check", behind);
  check.report(RunStarted{1, 0});
  check.report(GameFound{"x.nes"});
  GameFacts x;
  x.file = "x.nes";
  x.display_name = "x.nes";
  check.report(GamePrepared{x});
  // An alert carries only the file name, by which it joins its game, and alerts are listed in the
  // order they were raised.
  check.report(AlertRaised{"x.nes", AlertKind::UnknownRom});
  check.report(AlertRaised{"x.nes", AlertKind::OverDump});
  check.report(RunEnded{true});
  JsonReport size("size", behind);
  size.report(RunStarted{2, 0});
  size.report(GameFound{"x.nes"});
  size.report(GameFound{"y.zip"});
  size.report(GameSkipped{"y.zip", SkipReason::ArchiveUnlisted});
  SizeReport totals;
  totals.games = 1;
  totals.total = 5000;
  totals.padded = true;
  totals.padded_total = 8192;
  size.report(SizeReported{totals});
  size.report(RunEnded{true});
  JsonReport list("list", behind);
  list.report(RunStarted{1, 0});
  list.report(GameFound{"x.nes"});
  list.report(RunEnded{true});

  // EXPECT is used because ASSERT returns without a value, which a lambda that returns one does
  // not allow. A field that is absent comes back as null and fails the comparison.
  const auto games_of = [](const JsonReport& r, const char* field) {
    std::string text, error;
    EXPECT_TRUE(r.document(text, error)) << error;
    return json::parse(text)[field];
  };
  EXPECT_EQ(games_of(check, "games"), json::parse(R"([{"file": "x.nes", "status": "prepared",
      "display_name": "x.nes", "size": 0, "crc": "00000000", "mapper": 0, "alerts": ["unknown_rom", "over_dump"]}])"));
  // A game that was found and not skipped is "counted" in a size run and "listed" in a list run,
  // with no further event about it.
  EXPECT_EQ(games_of(size, "games"), json::parse(R"([{"file": "x.nes", "status": "counted"},
      {"file": "y.zip", "status": "skipped", "skipped": "archive_unlisted"}])"));
  EXPECT_EQ(games_of(size, "size"),
            json::parse(R"({"games": 1, "total": 5000, "padded_total": 8192, "too_big": false})"));
  EXPECT_EQ(games_of(list, "games"), json::parse(R"([{"file": "x.nes", "status": "listed"}])"));
}

}  // namespace
