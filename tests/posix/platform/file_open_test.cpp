// Opening files: only regular ones for reading, never blocking; and the file that replaces another once finished,
// with a name and without one: what is visible while it is written, what a commit or a discard leaves, and the
// permissions and links it keeps.
#include "platform/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.h"

using namespace tolvmm;

namespace {

// Each kind of path is set up in one temporary folder, then all go through the same loop, which
// checks the returned stream, the not_regular flag and, at the end, the descriptor count.
TEST(OpenRegularFileTest, OpensFilesAndLinksToThemAndRefusesEverythingElse) {
  fixtures::TempDir dir;
  const fixtures::Bytes content = fixtures::make_bytes(5000, 3);
  fixtures::write_file(dir.file("file.bin"), content);
  ASSERT_EQ(::symlink(dir.file("file.bin").c_str(), dir.file("link.bin").c_str()), 0);
  // No writer ever opens it: opening it the ordinary way would wait for one for ever.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("fifolink").c_str()), 0);
  fixtures::make_dir(dir.file("folder"));
  // The target is relative, so it is looked up in the link's own folder, where nothing has that
  // name. It must count as missing, like missing.bin, and not as something irregular.
  ASSERT_EQ(::symlink("gone.bin", dir.file("dangling.bin").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = dir.file("socket");
  // Strictly less, because the strcpy below also writes the terminating zero into the fixed-size
  // sun_path.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  // Binding is what creates the socket's name in the folder. The name outlives the descriptor, so
  // the case below still finds a socket there after the close.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(sock);

  // Two flags, because a failed open has two meanings: something is there but is not a regular
  // file (false, true), or nothing is there at all (false, false).
  struct Case {
    std::string path;
    bool opens;
    bool not_regular;
  } cases[] = {
      {dir.file("file.bin"), true, false},
      {dir.file("link.bin"), true, false},
      {dir.file("fifo"), false, true},
      {dir.file("fifolink"), false, true},
      {"/dev/zero", false, true},
      {"/dev/null", false, true},
      {dir.file("folder"), false, true},
      {dir.file("socket"), false, true},
      {dir.file("missing.bin"), false, false},
      {dir.file("dangling.bin"), false, false},
  };
  // Should an open ever wait after all, the alarm ends the test instead of leaving it hanging.
  ::alarm(30);
  // Counted only after the setup socket is closed, so that a difference at the end can only come
  // from the loop.
  const std::size_t fds_before = fixtures::open_descriptor_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts as the opposite of what is expected, so a call that leaves the flag unwritten fails
    // the check, on success as well as on refusal.
    bool not_regular = !c.not_regular;
    std::FILE* file = platform::open_regular_file(c.path, not_regular);
    EXPECT_EQ(file != nullptr, c.opens);
    EXPECT_EQ(not_regular, c.not_regular);
    if (file == nullptr) continue;
    // An ordinary stream: reads block as usual, and a program started later does not inherit it.
    const int fd = ::fileno(file);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    // Room for one byte more than the 5000 written: a stream that went on past the content would
    // give 5001 bytes and compare unequal, where a buffer of the exact size would hide it.
    fixtures::Bytes read(content.size() + 1);
    read.resize(std::fread(read.data(), 1, read.size(), file));
    EXPECT_EQ(read, content);
    std::fclose(file);
  }
  ::alarm(0);
  EXPECT_EQ(fixtures::open_descriptor_count(), fds_before) << "a refused file was left open";
}

using platform::ReplacementName;

// Every TEST_P below runs once for each way of naming the new file. The body of a test stays the
// same, and only expect_while_written tells the two apart.
class ReplacementTest : public ::testing::TestWithParam<ReplacementName> {
 protected:
  void SetUp() override {
    if (GetParam() == ReplacementName::UnnamedWherePossible) {
      // Not every file system supports O_TMPFILE. A skip in SetUp keeps the test body from
      // running, so the unnamed variant is checked only where a file without a name can exist.
      const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (probe < 0) GTEST_SKIP() << "no O_TMPFILE in " << dir.path();
      ::close(probe);
    }
  }

  // The names in the folder while the new file is open: the old file's and, for a named one, a short dot name.
  void expect_while_written(const std::string& old_name, const platform::Replacement& file) const {
    const std::vector<std::string> names = fixtures::list_names(dir.path());
    if (GetParam() == ReplacementName::Named) {
      ASSERT_EQ(names.size(), 2u);
      // Takes whichever of the two names is not the old file's, so the order of the listing does
      // not matter.
      const std::string& temp = names[0] == old_name ? names[1] : names[0];
      EXPECT_EQ(temp.rfind(".tolvmm-", 0), 0u) << temp;
      // The prefix ".tolvmm-" is 8 characters, which leaves 6 for the part that varies. The length
      // stays 14 however long the replaced file's name is.
      EXPECT_EQ(temp.size(), 14u) << temp;
      EXPECT_EQ(file.temp_path, dir.file(temp));
    } else {
      EXPECT_EQ(names, std::vector<std::string>{old_name});
      EXPECT_EQ(file.temp_path, "");
    }
  }

  fixtures::TempDir dir;
};

TEST_P(ReplacementTest, ALongestNameIsReplacedWholeOnlyAtCommit) {
  // 255 bytes is the longest file name Linux file systems commonly take. A temporary name made by
  // adding to this one would be too long to create.
  const std::string name(255, 'r');
  const std::string path = dir.file(name);
  fixtures::write_text(path, "old");
  platform::Replacement file;
  ASSERT_TRUE(platform::open_replacement(path, file, GetParam()));
  EXPECT_FALSE(file.direct);
  ASSERT_GE(std::fputs("new", file.out), 0);
  expect_while_written(name, file);
  EXPECT_EQ(fixtures::read_text(path), "old");

  ASSERT_TRUE(platform::commit_replacement(file));
  EXPECT_EQ(file.out, nullptr);
  EXPECT_EQ(fixtures::read_text(path), "new");
  EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{name});
}

TEST_P(ReplacementTest, ADiscardLeavesTheOldFileAndNothingElse) {
  const std::string path = dir.file("menu.gba");
  fixtures::write_text(path, "old");
  platform::Replacement file;
  ASSERT_TRUE(platform::open_replacement(path, file, GetParam()));
  ASSERT_GE(std::fputs("new", file.out), 0);
  EXPECT_TRUE(platform::discard_replacement(file));
  // A second discard is harmless and still reports success, so cleanup code may call it without
  // tracking whether it already ran.
  EXPECT_TRUE(platform::discard_replacement(file));
  EXPECT_EQ(file.left_behind, "");
  EXPECT_EQ(fixtures::read_text(path), "old");
  EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{"menu.gba"});
  // Once discarded, the replacement can no longer be committed.
  EXPECT_FALSE(platform::commit_replacement(file));
}

// A new file that cannot be removed is told of; one gone already is not. (Read-only folders do not stop root, so the
// name is taken away, or held by a folder with something in it.)
TEST(ReplacementRemovalTest, OnlyANewFileThatStaysIsLeftBehind) {
  for (const bool held_by_a_folder : {false, true}) {
    SCOPED_TRACE(held_by_a_folder ? "a folder in its place" : "removed already");
    fixtures::TempDir dir;
    const std::string path = dir.file("menu.gba");
    fixtures::write_text(path, "old");
    platform::Replacement file;
    ASSERT_TRUE(platform::open_replacement(path, file, ReplacementName::Named));
    const std::string temp = file.temp_path;
    // The stream is still open here; only its name in the folder goes.
    ASSERT_EQ(::unlink(temp.c_str()), 0);
    if (held_by_a_folder) {
      fixtures::make_dir(temp);
      fixtures::write_text(temp + "/inside", "x");
    }
    // With the name already gone there is nothing left to remove, so the discard succeeds. A
    // folder with a file in it cannot be unlinked, so the discard fails and left_behind gives its
    // path.
    EXPECT_EQ(platform::discard_replacement(file), !held_by_a_folder);
    EXPECT_EQ(file.left_behind, held_by_a_folder ? temp : "");
    EXPECT_EQ(file.temp_path, "");
    EXPECT_EQ(fixtures::read_text(path), "old");
  }
}

TEST_P(ReplacementTest, PermissionsAreThoseOfAnOrdinaryFileOrOfTheReplacedOne) {
  // With this mask an ordinary new file gets 0666 & ~027 = 0640.
  const mode_t old_mask = ::umask(027);
  const std::string path = dir.file("menu.gba");
  struct stat st {};
  // The order matters: 0 stands for no old file, and that pass creates menu.gba, which the second
  // pass then changes to 0604 and replaces. The mask would cut 0604 to 0600, so finding 0604 again
  // shows that the old file's mode was kept and not masked.
  for (const mode_t before : {mode_t{0}, mode_t{0604}}) {
    if (before != 0) {
      ASSERT_EQ(::chmod(path.c_str(), before), 0);
    }
    platform::Replacement file;
    ASSERT_TRUE(platform::open_replacement(path, file, GetParam()));
    ASSERT_TRUE(platform::commit_replacement(file));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, before == 0 ? 0640u : before);
  }
  ::umask(old_mask);
}

TEST_P(ReplacementTest, ALinkStaysALinkToTheNewFile) {
  fixtures::make_dir(dir.file("real"));
  fixtures::write_text(dir.file("real/menu.gba"), "old");
  ASSERT_EQ(::symlink("real/menu.gba", dir.file("menu.gba").c_str()), 0);
  platform::Replacement file;
  ASSERT_TRUE(platform::open_replacement(dir.file("menu.gba"), file, GetParam()));
  ASSERT_GE(std::fputs("new", file.out), 0);
  ASSERT_TRUE(platform::commit_replacement(file));
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the regular file behind it.
  ASSERT_EQ(::lstat(dir.file("menu.gba").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(fixtures::read_text(dir.file("real/menu.gba")), "new");
  // The listing is of the real file's folder, so a temporary name left beside the link's target
  // would show up here.
  EXPECT_EQ(fixtures::list_names(dir.file("real")), std::vector<std::string>{"menu.gba"});
}

TEST_P(ReplacementTest, ALinkWhoseEndIsNotThereYetLeadsToTheFileItNames) {
  // Each chain ends at a name that does not exist yet: the new file is made there, and every link stays a link.
  fixtures::make_dir(dir.file("dotfiles"));
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> links;  // name in dir, what it holds
    std::string end;                                         // where the file is made, in dir
  };
  // In the chain, "../dotfiles/last.gba" is held by a link inside dotfiles, so it leads back to
  // dotfiles/last.gba. Resolved from the folder of the first link instead, it would point outside
  // the temporary folder.
  const Case cases[] = {
      {"a relative link", {{"menu.gba", "dotfiles/menu.gba"}}, "dotfiles/menu.gba"},
      {"an absolute link", {{"menu.gba", dir.file("dotfiles/menu.gba")}}, "dotfiles/menu.gba"},
      {"a chain of links, each relative to its own folder",
       {{"menu.gba", "dotfiles/next.gba"}, {"dotfiles/next.gba", "../dotfiles/last.gba"}},
       "dotfiles/last.gba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // symlink fails on a name that exists, so what the previous case left is cleared first.
    // Removing menu.gba removes the link and not its target.
    for (const std::string& name : fixtures::list_names(dir.file("dotfiles")))
      std::filesystem::remove(dir.file("dotfiles/" + name));
    std::filesystem::remove(dir.file("menu.gba"));
    for (const auto& [name, target] : c.links) ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0);
    platform::Replacement file;
    ASSERT_TRUE(platform::open_replacement(dir.file("menu.gba"), file, GetParam()));
    // Compared as text, so the path must come out with no ".." left from the chain.
    EXPECT_EQ(file.path, dir.file(c.end));
    ASSERT_GE(std::fputs("new", file.out), 0);
    ASSERT_TRUE(platform::commit_replacement(file));
    EXPECT_EQ(fixtures::read_text(dir.file(c.end)), "new");
    for (const auto& link : c.links) {
      struct stat st {};
      ASSERT_EQ(::lstat(dir.file(link.first).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first;
    }
  }
}

TEST_P(ReplacementTest, ALinkIntoAMissingFolderOrInALoopOpensNothing) {
  ASSERT_EQ(::symlink("nowhere/menu.gba", dir.file("menu.gba").c_str()), 0);
  ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);
  // A missing folder on the way gives ENOENT, and two links naming each other give ELOOP, so the
  // caller can tell the two apart.
  for (const auto& [name, error] : {std::pair{"menu.gba", ENOENT}, std::pair{"loop-a", ELOOP}}) {
    SCOPED_TRACE(name);
    platform::Replacement file;
    EXPECT_FALSE(platform::open_replacement(dir.file(name), file, GetParam()));
    EXPECT_EQ(file.out, nullptr);
    EXPECT_EQ(file.error, error);
  }
  // Only the links made above remain: a failed open leaves no temporary file.
  EXPECT_EQ(fixtures::list_names(dir.path()), (std::vector<std::string>{"loop-a", "loop-b", "menu.gba"}));
}

TEST_P(ReplacementTest, AFolderThatIsNotThereOpensNothing) {
  platform::Replacement file;
  EXPECT_FALSE(platform::open_replacement(dir.file("missing/menu.gba"), file, GetParam()));
  EXPECT_EQ(file.out, nullptr);
  // The missing folder is not created on the way either.
  EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{});
}

// The lambda names the variants, so a failure reads as Named or Unnamed instead of a parameter
// index.
INSTANTIATE_TEST_SUITE_P(Naming, ReplacementTest,
                         ::testing::Values(ReplacementName::UnnamedWherePossible, ReplacementName::Named),
                         [](const auto& naming) {
                           return std::string(naming.param == ReplacementName::Named ? "Named" : "Unnamed");
                         });

}  // namespace
