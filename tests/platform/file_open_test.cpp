// Tests of opening only regular files: links followed, FIFOs, devices, sockets and folders refused without blocking.
#include "platform/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/fixtures.h"

namespace {

TEST(OpenRegularFile, OpensFilesAndLinksToThemAndRefusesEverythingElse) {
  fixtures::TempDir dir;
  const fixtures::Bytes content = fixtures::make_bytes(5000, 3);
  fixtures::write_file(dir.file("file.bin"), content);
  ASSERT_EQ(::symlink(dir.file("file.bin").c_str(), dir.file("link.bin").c_str()), 0);
  // No writer ever opens it: opening it the ordinary way would wait for one for ever.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("fifolink").c_str()), 0);
  fixtures::make_dir(dir.file("folder"));
  ASSERT_EQ(::symlink("gone.bin", dir.file("dangling.bin").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = dir.file("socket");
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(sock);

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
  const std::size_t fds_before = fixtures::open_descriptor_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool not_regular = !c.not_regular;
    std::FILE* file = platform::open_regular_file(c.path, not_regular);
    EXPECT_EQ(file != nullptr, c.opens);
    EXPECT_EQ(not_regular, c.not_regular);
    if (file == nullptr) continue;
    // An ordinary stream: reads block as usual, and a program started later does not inherit it.
    const int fd = ::fileno(file);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    fixtures::Bytes read(content.size() + 1);
    read.resize(std::fread(read.data(), 1, read.size(), file));
    EXPECT_EQ(read, content);
    std::fclose(file);
  }
  ::alarm(0);
  EXPECT_EQ(fixtures::open_descriptor_count(), fds_before) << "a refused file was left open";
}

}  // namespace
