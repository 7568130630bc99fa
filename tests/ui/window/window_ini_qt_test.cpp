// The window's own settings file read and written without Qt agrees with QSettings both ways, so that the Win32
// dialog and the Qt window read each other's keys.
#include "ui/window_ini.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using tolvmm::ui::window_ini_value;
using tolvmm::ui::window_ini_with;

// Strings as a path, a title or a choice may hold them.
const std::vector<std::string> kValues = {
    "C:/Users/me/mine.txt",
    "C:\\Users\\me\\my games, the best; =all=.txt",
    " lead and trail ",
    "say \"hi\" \\ there",
    "@starts with an at",
    "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE",
    "tab\tcr\rlf\nend",
    std::string("\x01" "abc\x1f" "9", 6),
    "16",
    "true",
    "",
};

// QSettings writes the file and the reader without Qt has to find the same strings in it. The keys
// cover a named group, no group at all (top) and a nested key, where a is the group and b/c the
// key inside it.
TEST(WindowIniQt, WhatQSettingsWritesIsReadAsQSettingsReadsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("window.ini"));
  {
    // The inner scope ends this object before the file is read, and the sync with its status check
    // shows that the text read below was really written.
    QSettings qt(path, QSettings::IniFormat);
    for (std::size_t i = 0; i < kValues.size(); ++i)
      qt.setValue(QStringLiteral("games/v%1").arg(i), QString::fromStdString(kValues[i]));
    qt.setValue(QStringLiteral("window/geometry"), QByteArray("\x01\x02", 2));
    qt.setValue(QStringLiteral("window/width"), 640);
    qt.setValue(QStringLiteral("top"), QStringLiteral("no group"));
    qt.setValue(QStringLiteral("a/b/c"), QStringLiteral("deep"));
    qt.sync();
    ASSERT_EQ(qt.status(), QSettings::NoError);
  }
  const std::string text = fixtures::read_text(path.toStdString());
  for (std::size_t i = 0; i < kValues.size(); ++i)
    EXPECT_EQ(window_ini_value(text, "games/v" + std::to_string(i)), kValues[i]) << text;
  // The number was stored as an int, but the file holds plain text, so it comes back as the string
  // 640.
  EXPECT_EQ(window_ini_value(text, "window/width"), "640");
  EXPECT_EQ(window_ini_value(text, "top"), "no group");
  EXPECT_EQ(window_ini_value(text, "a/b/c"), "deep");
  // A QByteArray is stored in a form of its own, which the reader reports as no string instead of
  // handing out the raw text.
  EXPECT_EQ(window_ini_value(text, "window/geometry"), std::nullopt);
}

// The other direction: Qt leaves a file, keys are set in its text, and a new QSettings reads the
// result. Each call returns the whole changed text, which feeds the next one, so the file is
// written once, after the last key.
TEST(WindowIniQt, WhatIsWrittenWithoutQtQSettingsReadsAndKeepsTheRest) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("window.ini"));
  const QByteArray geometry("\x01\xd9\xd0\xcb", 4);
  {
    QSettings qt(path, QSettings::IniFormat);
    qt.setValue(QStringLiteral("window/geometry"), geometry);
    qt.setValue(QStringLiteral("window/width"), 640);
    qt.setValue(QStringLiteral("games/file"), QStringLiteral("old"));
    qt.sync();
  }
  std::string text = fixtures::read_text(path.toStdString());
  for (std::size_t i = 0; i < kValues.size(); ++i)
    text = window_ini_with(text, "games/v" + std::to_string(i), kValues[i], "\n");
  // These three calls take different paths: games/file replaces a line that Qt wrote, cart/size
  // needs a new group, and top needs a [General] group, which the file does not have yet.
  text = window_ini_with(text, "games/file", "C:\\new.txt", "\n");
  text = window_ini_with(text, "cart/size", "8", "\n");
  text = window_ini_with(text, "top", "no group", "\n");
  fixtures::write_text(path.toStdString(), text);

  const QSettings qt(path, QSettings::IniFormat);
  ASSERT_EQ(qt.status(), QSettings::NoError);
  for (std::size_t i = 0; i < kValues.size(); ++i)
    EXPECT_EQ(qt.value(QStringLiteral("games/v%1").arg(i)).toString().toStdString(), kValues[i]) << text;
  EXPECT_EQ(qt.value(QStringLiteral("games/file")).toString(), QStringLiteral("C:\\new.txt"));
  EXPECT_EQ(qt.value(QStringLiteral("cart/size")).toString(), QStringLiteral("8"));
  EXPECT_EQ(qt.value(QStringLiteral("top")).toString(), QStringLiteral("no group"));
  // Neither window key was set through window_ini_with, so both must come through all the edits as
  // Qt wrote them.
  EXPECT_EQ(qt.value(QStringLiteral("window/geometry")).toByteArray(), geometry);
  EXPECT_EQ(qt.value(QStringLiteral("window/width")).toInt(), 640);
}

}  // namespace
