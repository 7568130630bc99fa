// Tests of the mount table's reader: mount points decoded as the kernel escapes them, and a table that is not whole
// refused, so that the caller looks every game up instead.
#include "platform/mount_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tolvmm::platform;

namespace {

// Lines as Linux writes them: with and without optional fields, a root that is no path (a namespace file), a source
// of "none" and an empty one, names with escapes and with bytes beyond ASCII.
const std::string kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "26 22 0:24 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "31 22 0:4 net:[4026531840] /run/netns/a rw shared:5 master:2 - nsfs nsfs rw\n"
    "40 22 8:1 /elsewhere/real.nes /srv/roms/a.nes rw,relatime - ext4 /dev/sda1 rw\n"
    "41 22 8:1 /x /srv/roms/my\\040\\134\\040game\\0111.nes rw - ext4 /dev/sda1 rw\n"
    "42 22 0:50 / /srv/new\\012line rw - tmpfs none rw,size=64k\n"
    "43 22 0:51 / /srv/caf\xc3\xa9.zip rw - tmpfs  rw\n";

TEST(MountPoints, DecodesEachMountPointOfAWholeTable) {
  std::vector<std::string> points = {"left over"};
  ASSERT_TRUE(parse_mountinfo(kTable, points));
  EXPECT_EQ(points, (std::vector<std::string>{"/", "/proc", "/run/netns/a", "/srv/roms/a.nes",
                                              "/srv/roms/my \\ game\t1.nes", "/srv/new\nline",
                                              "/srv/caf\xc3\xa9.zip"}));
}

TEST(MountPoints, RefusesATableThatIsNotWhole) {
  const std::string good = "26 22 0:24 / /proc rw - proc proc rw\n";
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short after a line's last field", kTable.substr(0, kTable.size() - 1)},
      {"cut short in a mount point", kTable.substr(0, kTable.find("/srv/roms/a.nes") + 12)},
      {"an empty line", good + "\n" + good},
      {"a line of spaces", good + "   \n"},
      {"no separator", good + "26 22 0:24 / /proc rw shared:1 proc proc rw\n"},
      {"no options before the separator", good + "26 22 0:24 / /proc - proc proc rw\n"},
      {"too few fields after the separator", good + "26 22 0:24 / /proc rw - proc proc\n"},
      {"a mount ID that is no number", good + "x 22 0:24 / /proc rw - proc proc rw\n"},
      {"an empty parent ID (two spaces)", good + "26  22 0:24 / /proc rw - proc proc rw\n"},
      {"a device without a colon", good + "26 22 0-24 / /proc rw - proc proc rw\n"},
      {"a device half given", good + "26 22 0: / /proc rw - proc proc rw\n"},
      {"a relative mount point", good + "26 22 0:24 / proc rw - proc proc rw\n"},
      {"an empty mount point", good + "26 22 0:24 /  rw - proc proc rw\n"},
      {"an escape of two digits at the end", good + "26 22 0:24 / /a\\04 rw - proc proc rw\n"},
      {"an escape of a digit that is not octal", good + "26 22 0:24 / /a\\048 rw - proc proc rw\n"},
      {"an escape beyond a byte", good + "26 22 0:24 / /a\\400 rw - proc proc rw\n"},
      {"a backslash alone at the end", good + "26 22 0:24 / /a\\ rw - proc proc rw\n"},
      {"a backslash before letters", good + "26 22 0:24 / /a\\x41b rw - proc proc rw\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> points = {"left over"};
    EXPECT_FALSE(parse_mountinfo(c.text, points));
    EXPECT_TRUE(points.empty());
  }
  // The same lines whole and well formed are a table.
  std::vector<std::string> points;
  EXPECT_TRUE(parse_mountinfo(good + good, points));
  EXPECT_EQ(points, (std::vector<std::string>{"/proc", "/proc"}));
}

TEST(MountPoints, ReadsThisProcesssTableWhereTheSystemHasOne) {
  std::vector<std::string> points = {"left over"};
#ifdef __linux__
  ASSERT_TRUE(read_mount_points(points)) << "/proc/self/mountinfo could not be read or did not parse";
  EXPECT_NE(std::find(points.begin(), points.end(), "/"), points.end());
#else
  EXPECT_FALSE(read_mount_points(points));
  EXPECT_TRUE(points.empty());
#endif
}

}  // namespace
