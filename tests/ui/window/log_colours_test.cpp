// The log field's colours: alerts and errors told by the whole message, and shown only in the field.
#include "ui/window/log_colours.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "ui/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using window_test::WindowTest;

// Checks how the text of a log line decides its kind, and how that kind reaches the screen as a
// colour. A table of lines goes through line_kind, and line_colour must give no valid colour for a
// plain line and two different ones for alerts and errors. A window test then runs the check for
// bad ROMs on a small game folder and reads the colours back from the field's text fragments. It
// also compares the field, the log and the saved file, so that colour stays out of the text.
TEST(LogColours, AlertsAndErrorsAreToldByTheWholeMessage) {
  const struct {
    const char* line;
    LineKind kind;
  } cases[] = {
      {"Cave Runner (PD) [b1].nes | Cave Runner Deluxe | Alert - Bad Dump!\r\n", LineKind::Alert},
      {"x.nes | Alert - Unknown ROM!\r\n", LineKind::Alert},
      {"a.zip | a | Alert - Over Dump!", LineKind::Alert},
      {"Odd.nes | Odd | Alert - May Use Unsupported Mapper - 5!\r\n", LineKind::Alert},
      {"Unable to read files in dir!\r\n", LineKind::Error},
      {"Unable to read files in dir -> /x/ <- !\r\n", LineKind::Error},
      {"Error creating /out/menu.gba file\r\n", LineKind::Error},
      {"Error creating tolvmmw.ini file, it is the settings file\r\n", LineKind::Error},
      {"Tolvane file tolvane.gba not found!\r\n", LineKind::Error},
      {"Splash file not found!\r\n", LineKind::Error},
      {"big.nes is too large for a menu ROM, skipping\r\n", LineKind::Error},
      {"Done! menu.gba is too large to flash.\r\n", LineKind::Error},
      {"Variables file not found, variables won't be added / names looked up...\r\n", LineKind::Error},
      {"Done!\r\n", LineKind::Plain},
      {"Done! menu.gba ready to flash.\r\n", LineKind::Plain},
      {"Adding Rom Star Garden - Variables |16|-3\r\n", LineKind::Plain},
      {"Checking For Bad Roms...........\r\n", LineKind::Plain},
      {"\r\n", LineKind::Plain},
      {"", LineKind::Plain},
      // Game names listed by List Roms that only resemble messages.
      {"Error creating x file.nes\r\n", LineKind::Plain},
      {"Splash file not found!.zip\r\n", LineKind::Plain},
      {"a | Alert - Unknown ROM!.nes\r\n", LineKind::Plain},
  };
  // The end of a line counts as much as its start: "Splash file not found!" is an error, but with
  // ".zip" after it the line is a file name and plain. The line break may be absent, as in the
  // "Over Dump!" case.
  for (const auto& c : cases) EXPECT_EQ(line_kind(c.line), c.kind) << c.line;
  EXPECT_FALSE(line_colour(LineKind::Plain).isValid());
  EXPECT_TRUE(line_colour(LineKind::Alert).isValid());
  EXPECT_TRUE(line_colour(LineKind::Error).isValid());
  EXPECT_NE(line_colour(LineKind::Alert), line_colour(LineKind::Error));
}

TEST_F(WindowTest, CheckBadShowsItsAlertsInTheirColourAndSaveLogStaysPlainText) {
  const window_test::GameFolder games = window_test::make_game_folder(dir.path());
  fixtures::write_text(ini(), "rompath=" + games.roms + "\nvarsfile=" + games.vars + "\n");
  open_window();
  clear_log();
  // Logged after the clearing, so that the field holds an error line beside the alerts of the run.
  log_message("Splash file not found!\r\n");
  click(control_id::kCheckBad);
  auto* field = control<QPlainTextEdit>(control_id::kLog);
  EXPECT_EQ(field->toPlainText(), window_test::as_displayed(log_text()));

  // Each line's colour, as the field holds it: none for a plain line.
  std::vector<std::pair<std::string, QColor>> coloured;
  for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextCharFormat format = fragment.fragment().charFormat();
      // A format without a brush of its own still returns a default one from foreground(), so the
      // property tells whether a colour was set.
      if (format.hasProperty(QTextFormat::ForegroundBrush))
        coloured.emplace_back(fragment.fragment().text().toStdString(), format.foreground().color());
    }
  }
  const std::vector<std::pair<std::string, QColor>> expected = {
      {"Splash file not found!", line_colour(LineKind::Error)},
      {"Odd Mapper (PD).nes | Alert - Unknown ROM!", line_colour(LineKind::Alert)},
      {"Odd Mapper (PD).nes | Odd Mapper (PD).nes | Alert - May Use Unsupported Mapper - 5!",
       line_colour(LineKind::Alert)},
  };
  // Text and colour are compared as pairs in order; a line coloured in part would give a shorter
  // text and fail.
  EXPECT_EQ(coloured, expected) << log_text();

  dialogs.answer = dir.file("saved.txt");
  click(control_id::kSaveLog);
  EXPECT_EQ(fixtures::read_text(dir.file("saved.txt")), log_text());
}

}  // namespace
