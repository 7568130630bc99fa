// Save Log: the log's exact bytes into the chosen file, the cancel, the failure box (an earlier file kept whole)
// and the size cut.
#include "ui/window/save_log.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "ui/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using window_test::WindowTest;

TEST_F(WindowTest, SaveLogWritesTheLogsBytesAsTheyAre) {
  open_window();
  clear_log();
  // At 300 characters the name makes a line that a 256-byte formatting buffer could not hold, so a
  // cut in the log shows up below.
  const std::string long_name(300, 'n');
  log_message("Listing roms in %s...........\r\n", long_name.c_str());
  // A bare line feed and a bare carriage return stand beside the pairs, so a conversion of line
  // ends in either direction would change the saved bytes.
  log_append("\r\nlone feed\nlone return\rend\r\n");
  const std::string target = dir.file("saved log.txt");
  // The old text is longer than the log, so a save that overwrote it without dropping the rest
  // would leave a tail of 'o'.
  fixtures::write_text(target, std::string(5000, 'o'));  // the chooser asked, and the user said to replace it

  dialogs.answer = target;
  click(control_id::kSaveLog);
  ASSERT_EQ(dialogs.file_requests.size(), 1u);
  EXPECT_EQ(dialogs.file_requests[0].title, "Save As");
  EXPECT_TRUE(dialogs.file_requests[0].save);
  EXPECT_EQ(dialogs.file_requests[0].filter.description, "LogFile (*.txt)");
  EXPECT_EQ(dialogs.file_requests[0].filter.pattern, "*.txt");
  EXPECT_EQ(fixtures::read_text(target), "Listing roms in " + long_name +
                                             "...........\r\n\r\nlone feed\nlone return\rend\r\n");
  EXPECT_TRUE(dialogs.warnings.empty());
}

TEST_F(WindowTest, ClearLogThenSaveLogSavesAnEmptyFile) {
  open_window();
  log_message("something\r\n");
  click(control_id::kClearLog);
  dialogs.answer = dir.file("empty.txt");
  click(control_id::kSaveLog);
  ASSERT_TRUE(fixtures::file_exists(dir.file("empty.txt")));
  EXPECT_EQ(fixtures::read_text(dir.file("empty.txt")), "");
}

TEST_F(WindowTest, SaveLogCancelledWritesNothing) {
  open_window();
  // An empty answer stands for the user closing the chooser without picking a file.
  dialogs.answer.reset();
  Desktop desktop = dialogs.desktop();
  // Cancelling returns true, as a save does; false is kept for a write that failed.
  EXPECT_TRUE(save_log(desktop, log_text()));
  EXPECT_EQ(dialogs.file_requests.size(), 1u);
  EXPECT_TRUE(dialogs.warnings.empty());
}

TEST_F(WindowTest, SaveLogToAPlaceThatCannotBeWrittenWarnsAndKeepsTheLog) {
  open_window();
  log_message("keep me\r\n");
  const std::string before = log_text();
  fixtures::make_dir(dir.file("a folder"));
  // Two ways to fail: the parent folder does not exist, and the target is itself a folder.
  for (const std::string& target : {dir.file("no such folder/log.txt"), dir.file("a folder")}) {
    SCOPED_TRACE(target);
    dialogs.warnings.clear();
    dialogs.answer = target;
    Desktop desktop = dialogs.desktop();
    EXPECT_FALSE(save_log(desktop, log_text()));
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].text, "Unable To Save File");
    EXPECT_EQ(dialogs.warnings[0].caption, "Error");
    EXPECT_EQ(log_text(), before);
  }
}

TEST_F(WindowTest, SaveLogThatCannotBeWrittenWholeKeepsTheEarlierFile) {
  // A file-size limit stops the write part way, as a full disk would; the limit's signal is ignored, as the program
  // ignores it.
  const std::string target = dir.file("run.txt");
  fixtures::write_text(target, "the earlier log\r\n");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process, which would take the whole test program down at the
  // first write past the limit.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops, to 1024 of the 5000 bytes to be saved; the hard limit stays, since
  // an unprivileged process could not raise it again.
  const rlimit limit{1024, before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  dialogs.answer = target;
  Desktop desktop = dialogs.desktop();
  // The result is only held here: the checks wait until the limit is lifted, because it applies to
  // every file this process writes, test output included.
  const bool saved = save_log(desktop, std::string(5000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.warnings[0].text, "Unable To Save File");
  EXPECT_EQ(fixtures::read_text(target), "the earlier log\r\n");
  for (const std::string& name : fixtures::list_names(dir.path()))
    EXPECT_NE(name.rfind(".tolvmm-", 0), 0u) << "a temporary file stays: " << name;
}

TEST_F(WindowTest, SaveLogCutsALogLongerThanItsBuffer) {
  std::string big(kSaveLogMax + 100, 'a');
  // Line feeds at 0, 1000, 2000 and so on keep the text from being uniform, so bytes lost or
  // shifted in the middle would show in the comparison.
  for (std::size_t i = 0; i < big.size(); i += 1000) big[i] = '\n';
  Desktop desktop = dialogs.desktop();
  dialogs.answer = dir.file("big.txt");
  // A cut log still counts as saved: the last 100 bytes are dropped and the result is true.
  EXPECT_TRUE(save_log(desktop, big));
  const fixtures::Bytes saved = fixtures::read_file(dir.file("big.txt"));
  // The size must hold before the comparison, which reads as many bytes from big as the file has.
  ASSERT_EQ(saved.size(), kSaveLogMax);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), big.begin()));
}

}  // namespace
