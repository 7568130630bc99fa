// Where the programs keep their files: beside themselves when unpacked, in the user's configuration folder when run
// from the layout that cmake --install makes (bin/ beside share/tolvmm/), with Help finding the installed readme.

#include <QCoreApplication>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/program_path.h"
#include "settings/program_dir.h"
#include "ui/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportVariable = "TOLVMM_LAYOUT_REPORT";

void copy_program(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all, fs::perm_options::add);
}

std::map<std::string, std::string> read_report(const std::string& path) {
  std::map<std::string, std::string> values;
  const std::string text = fixtures::read_text(path);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

struct Layout {
  const char* name;
  bool installed;                    // share/tolvmm beside bin
  std::optional<std::string> xdg;    // XDG_CONFIG_HOME, "@" standing for the test's folder; nullopt: unset
  std::string expected_program_dir;  // under the test's folder
  std::string expected_data_dir;
};

const Layout kLayouts[] = {
    {"unpacked", false, std::string("@/config"), "prefix/bin/", "prefix/bin/"},
    {"installed", true, std::string("@/config"), "config/tolvmm/", "prefix/share/tolvmm/"},
    {"installed without XDG_CONFIG_HOME", true, std::nullopt, "home/.config/tolvmm/", "prefix/share/tolvmm/"},
    // A relative XDG_CONFIG_HOME is to be ignored, as if unset.
    {"installed with a relative XDG_CONFIG_HOME", true, std::string("config"), "home/.config/tolvmm/",
     "prefix/share/tolvmm/"},
};

fixtures::EnvironmentChanges environment_of(const Layout& layout, const std::string& base) {
  std::optional<std::string> xdg = layout.xdg;
  if (xdg && xdg->rfind('@', 0) == 0) xdg = base + xdg->substr(1);
  return {{"XDG_CONFIG_HOME", xdg}, {"HOME", base + "/home"}, {"QT_QPA_PLATFORM", std::string("offscreen")}};
}

TEST(ProgramLayoutTest, TheCommandLineKeepsItsSettingsWhereTheLayoutSays) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    fixtures::TempDir dir;
    const std::string base = dir.path();
    if (layout.installed) fs::create_directories(base + "/prefix/share/tolvmm");
    fs::create_directories(base + "/home");
    const std::string program = base + "/prefix/bin/tolvmm";
    copy_program(TOLVMM_CLI_PATH, program);
    fixtures::make_dir(base + "/games");

    const auto env = environment_of(layout, base);
    EXPECT_EQ(fixtures::run_program(program, {"list", "--roms", base + "/games", "-q", "--save", "--log",
                                              base + "/log.txt"}, env, base)
                  .status,
              0);
    const std::string ini = base + "/" + layout.expected_program_dir + "tolvmmw.ini";
    EXPECT_EQ(fixtures::read_text(base + "/log.txt").rfind("\r\nThe ini file " + ini + " not found", 0), 0u)
        << fixtures::read_text(base + "/log.txt");
    EXPECT_TRUE(fixtures::file_exists(ini));
    if (layout.installed) {
      EXPECT_FALSE(fixtures::file_exists(base + "/prefix/bin/tolvmmw.ini"));
    }
  }
}

TEST(ProgramLayoutTest, TheWindowKeepsItsSettingsAndFindsItsReadmeWhereTheLayoutSays) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    fixtures::TempDir dir;
    const std::string base = dir.path();
    fs::create_directories(base + "/home");
    if (layout.installed) fs::create_directories(base + "/prefix/share/tolvmm");
    // The window's code runs from the layout as a copy of this test program, which reports what it found.
    const std::string program = base + "/prefix/bin/tolvmm_window_tests";
    copy_program(platform::program_path(), program);
    fixtures::write_text(base + "/" + layout.expected_data_dir + "readme.txt", "help\n");

    auto env = environment_of(layout, base);
    env[kReportVariable] = base + "/report.txt";
    // In the test's folder: whatever a relative XDG_CONFIG_HOME leads to stays in it.
    ASSERT_EQ(fixtures::run_program(program, {}, env, base).status, 0);
    const auto report = read_report(base + "/report.txt");
    EXPECT_EQ(report.at("program_dir"), base + "/" + layout.expected_program_dir);
    EXPECT_EQ(report.at("data_dir"), base + "/" + layout.expected_data_dir);
    EXPECT_EQ(report.at("help_opened"), base + "/" + layout.expected_data_dir + "readme.txt");
    EXPECT_EQ(report.at("warnings"), "0");
    EXPECT_TRUE(fixtures::file_exists(base + "/" + layout.expected_program_dir + "tolvmmw.ini"));
    // The window's own file goes to the same configuration folder, never to one a relative XDG_CONFIG_HOME names.
    const bool absolute_xdg = layout.xdg && layout.xdg->rfind('@', 0) == 0;
    EXPECT_TRUE(fixtures::file_exists(base + (absolute_xdg ? "/config" : "/home/.config") + "/tolvmm/window.ini"));
    if (!absolute_xdg) {
      EXPECT_FALSE(fixtures::file_exists(base + "/config/tolvmm/window.ini"));
    }
  }
}

TEST(ProgramLayoutTest, ASettingsFolderThatCannotBeMadeIsToldWithItsReason) {
  fixtures::TempDir dir;
  const std::string base = dir.path();
  fs::create_directories(base + "/home");
  fs::create_directories(base + "/prefix/share/tolvmm");
  fixtures::write_text(base + "/prefix/share/tolvmm/readme.txt", "help\n");
  // A file where the installed program's folder would go.
  fixtures::make_dir(base + "/config");
  fixtures::write_text(base + "/config/tolvmm", "in the way\n");
  const std::string problem = "Unable to make the settings folder " + base + "/config/tolvmm: Not a directory";
  const auto env = environment_of(kLayouts[1], base);  // installed, XDG_CONFIG_HOME at base/config

  // The command line says so on its standard error, and runs the action all the same.
  const std::string cli = base + "/prefix/bin/tolvmm";
  copy_program(TOLVMM_CLI_PATH, cli);
  fixtures::make_dir(base + "/games");
  const std::string err = base + "/stderr.txt";
  std::string command = "env";
  for (const auto& [name, value] : env) command += " " + name + "=" + fixtures::shell_word(value.value_or(""));
  command += " " + fixtures::shell_word(cli) + " list -q --roms " + fixtures::shell_word(base + "/games") + " 2>" +
             fixtures::shell_word(err);
  EXPECT_EQ(fixtures::run_shell(command), 0);
  EXPECT_EQ(fixtures::read_text(err), "tolvmm: " + problem + "\n");

  // The window says so in a warning box once it is up; closing, it cannot save the settings either.
  const std::string window = base + "/prefix/bin/tolvmm_window_tests";
  copy_program(platform::program_path(), window);
  auto window_env = env;
  window_env[kReportVariable] = base + "/report.txt";
  ASSERT_EQ(fixtures::run_program(window, {}, window_env).status, 0);
  const std::string report = fixtures::read_text(base + "/report.txt");
  EXPECT_NE(report.find("\nwarnings=2\nwarning=" + problem + "\nwarning=Unable To Save INI File\n"), std::string::npos)
      << report;
  EXPECT_EQ(fixtures::read_text(base + "/config/tolvmm"), "in the way\n");
}

TEST(ProgramLayoutTest, CmakeInstallMakesTheInstalledLayout) {
  fixtures::TempDir dir;
  const std::string prefix = dir.file("usr");
  const std::string command = fixtures::shell_word(TOLVMM_CMAKE_COMMAND) + " --install " +
                              fixtures::shell_word(TOLVMM_BUILD_DIR) + " --prefix " + fixtures::shell_word(prefix) +
                              " >/dev/null";
  ASSERT_EQ(fixtures::run_shell(command), 0);
  for (const char* file : {"bin/tolvmm", "bin/tolvmmw", "share/tolvmm/readme.txt",
                           "share/applications/tolvmmw.desktop", "share/icons/hicolor/scalable/apps/tolvmmw.svg",
                           "share/icons/hicolor/64x64/apps/tolvmmw.png", "share/man/man1/tolvmm.1.gz",
                           "share/man/man1/tolvmmw.1.gz", "share/bash-completion/completions/tolvmm"}) {
    EXPECT_TRUE(fixtures::file_exists(prefix + "/" + file)) << file;
  }
  const std::string desktop = fixtures::read_text(prefix + "/share/applications/tolvmmw.desktop");
  EXPECT_NE(desktop.find("\nExec=tolvmmw\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nIcon=tolvmmw\n"), std::string::npos);

  // The installed command line keeps its settings in the configuration folder, not in the installed bin/.
  fixtures::make_dir(dir.file("games"));
  EXPECT_EQ(fixtures::run_program(prefix + "/bin/tolvmm", {"list", "--roms", dir.file("games"), "-q", "--save"},
                                  {{"XDG_CONFIG_HOME", dir.file("config")}})
                .status,
            0);
  EXPECT_TRUE(fixtures::file_exists(dir.file("config/tolvmm/tolvmmw.ini")));
  EXPECT_FALSE(fixtures::file_exists(prefix + "/bin/tolvmmw.ini"));
}

}  // namespace

// The child half of TheWindowKeepsItsSettingsAndFindsItsReadmeWhereTheLayoutSays: a window opened and closed on the
// program's own folders, with Help pressed, and what happened written to the report. -1 when not asked.
int report_layout_if_asked() {
  const char* report = std::getenv(kReportVariable);
  if (report == nullptr) return -1;
  window_test::StandInDialogs dialogs;
  auto* window = new MainWindow(default_ini_path());
  dialogs.install(*window);
  // What the window tells once it is up.
  QCoreApplication::processEvents();
  window->findChild<QPushButton*>(QString::number(control_id::kHelp))->click();
  delete window;
  std::string text = "program_dir=" + program_dir() + "\ndata_dir=" + data_dir() + "\n";
  text += "help_opened=" + (dialogs.opened.empty() ? std::string() : dialogs.opened.front()) + "\n";
  text += "warnings=" + std::to_string(dialogs.warnings.size()) + "\n";
  for (const auto& w : dialogs.warnings) text += "warning=" + w.text + "\n";
  fixtures::write_text(report, text);
  return 0;
}
