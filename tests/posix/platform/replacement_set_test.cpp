// Several replacements committed together: parked without their buffers, moved into place only once all are synced,
// and on a failure every one not yet moved discarded, its temporary name gone; named and unnamed alike.
#include "platform/replacement_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "support/fixtures.h"

using namespace tolvmm::platform;

namespace {

class ReplacementSetTest : public ::testing::TestWithParam<ReplacementName> {
 protected:
  // Three new files over out/part-N, each written through a large stream buffer and parked.
  std::vector<Replacement> open_three() {
    std::vector<Replacement> files(3);
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(open_replacement(path(i), files[i], GetParam()));
      buffers[i].resize(1 << 16);
      std::setvbuf(files[i].out, buffers[i].data(), _IOFBF, buffers[i].size());
      const std::string text = "new " + std::to_string(i);
      std::fwrite(text.data(), 1, text.size(), files[i].out);
      EXPECT_TRUE(park_replacement(files[i]));
      // The stream's buffer is free once parked.
      buffers[i].assign(buffers[i].size(), 'x');
    }
    return files;
  }
  std::string path(std::size_t i) const { return dir.file("part-" + std::to_string(i)); }

  fixtures::TempDir dir;
  std::vector<char> buffers[3];
};

TEST_P(ReplacementSetTest, EveryFileIsMovedIntoPlace) {
  fixtures::write_text(path(1), "old 1");
  std::vector<Replacement> files = open_three();
  std::size_t committed = 9, failed = 9;
  int error = -1;
  ASSERT_TRUE(commit_replacements(files, committed, failed, error));
  EXPECT_EQ(committed, 3u);
  EXPECT_EQ(error, 0);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(fixtures::read_text(path(i)), "new " + std::to_string(i));
  EXPECT_EQ(fixtures::list_names(dir.path()), (std::vector<std::string>{"part-0", "part-1", "part-2"}));
}

TEST_P(ReplacementSetTest, AFileThatCannotBeMovedLeavesTheRestAsTheyWere) {
  fixtures::write_text(path(0), "old 0");
  fixtures::write_text(path(2), "old 2");
  std::vector<Replacement> files = open_three();
  // A folder that is not empty cannot be replaced by a file.
  fixtures::make_dir(path(1));
  fixtures::write_text(path(1) + "/keep", "k");
  std::size_t committed = 9, failed = 9;
  int error = 0;
  EXPECT_FALSE(commit_replacements(files, committed, failed, error));
  EXPECT_EQ(committed, 1u);
  EXPECT_EQ(failed, 1u);
  EXPECT_NE(error, 0);
  EXPECT_EQ(fixtures::read_text(path(0)), "new 0");
  EXPECT_EQ(fixtures::read_text(path(2)), "old 2");
  for (const Replacement& f : files) EXPECT_TRUE(f.left_behind.empty());
  EXPECT_EQ(fixtures::list_names(dir.path()), (std::vector<std::string>{"part-0", "part-1", "part-2"}));
}

TEST_P(ReplacementSetTest, ADiscardedSetLeavesNothing) {
  std::vector<Replacement> files = open_three();
  for (Replacement& f : files) EXPECT_TRUE(discard_replacement(f));
  EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Naming, ReplacementSetTest,
                         ::testing::Values(ReplacementName::UnnamedWherePossible, ReplacementName::Named),
                         [](const auto& naming) {
                           return std::string(naming.param == ReplacementName::Named ? "Named" : "Unnamed");
                         });

}  // namespace
