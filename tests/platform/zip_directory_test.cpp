// Tests of the directory reader: crafted archives listed as minizip lists them, from tails of every length.
#include "platform/zip_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/crafted_zips.h"

using namespace tolvmm::platform;

namespace {

using fixtures::Bytes;

// 65536 bytes, the length of the one tail that the test of cut files requires to come back asking
// for more.
constexpr std::uint64_t kTail = 64u << 10;

// The answer from the bytes of the file from start on.
FirstMember answer(const Bytes& file, std::uint64_t start) {
  // The fields are the bytes in hand, their count, the offset in the file of the first of them,
  // and the size of the whole file. A start equal to the size gives an empty tail; a larger one
  // would wrap the count round.
  return first_member_size({file.data() + start, static_cast<std::size_t>(file.size() - start), start, file.size()});
}

// Where a tail may begin: every offset of a small archive; of a large one, those near its end and near the end
// record, and every 4099th.
std::vector<std::uint64_t> tail_starts(const Bytes& file) {
  std::vector<std::uint64_t> starts;
  const std::uint64_t size = file.size();
  for (std::uint64_t s = 0; s <= size; s += size <= 2048 ? 1 : 4099) starts.push_back(s);
  // The bound keeps size - back from wrapping below zero when the file is shorter than 600 bytes.
  // Offsets that repeat those of the first loop only repeat a check.
  for (std::uint64_t back = 0; back <= std::min<std::uint64_t>(size, 600); ++back) starts.push_back(size - back);
  // The steps of 4099 may miss this offset, and asked_with_64_kib can only be set by a tail that
  // starts exactly here.
  if (size > kTail) starts.push_back(size - kTail);
  return starts;
}

TEST(ZipDirectoryTest, CraftedArchivesAreListedAsMinizipListsThem) {
  for (const fixtures::CraftedZip& z : fixtures::crafted_zips()) {
    SCOPED_TRACE(z.what);
    const FirstMember whole = answer(z.bytes, 0);
    // With every byte of the file in hand there is nothing left to ask for.
    ASSERT_NE(whole.listing, ZipListing::NeedBytes);
    EXPECT_EQ(whole.past_end, z.past_end);
    // Where past_end is set the expected size comes from sound instead of listed. An empty
    // optional means that the archive must not be listed at all.
    const std::optional<std::uint64_t> want = z.past_end ? z.sound : z.listed;
    EXPECT_EQ(whole.listing == ZipListing::Listed, want.has_value());
    if (want) {
      EXPECT_EQ(whole.uncompressed_size, *want);
    }
  }
}

TEST(ZipDirectoryTest, ATailThatLacksBytesAsksForThemAndNeverAnswersOtherwise) {
  bool asked_with_64_kib = false;
  for (const fixtures::CraftedZip& z : fixtures::crafted_zips()) {
    SCOPED_TRACE(z.what);
    const FirstMember whole = answer(z.bytes, 0);
    for (const std::uint64_t start : tail_starts(z.bytes)) {
      SCOPED_TRACE(start);
      const FirstMember part = answer(z.bytes, start);
      if (part.listing == ZipListing::NeedBytes) {
        // The bytes asked for must begin before those already given, or a caller reading again
        // from need_from would gain nothing and could loop.
        EXPECT_LT(part.need_from, start);
        if (start + kTail == z.bytes.size()) asked_with_64_kib = true;
        continue;
      }
      // A tail may ask for more, but once it answers it must give the answer of the whole file.
      ASSERT_EQ(part.listing, whole.listing);
      if (whole.listing == ZipListing::Listed) {
        EXPECT_EQ(part.uncompressed_size, whole.uncompressed_size);
      }
    }
  }
  // The archive of many members has its first entry before the last 64 KiB.
  EXPECT_TRUE(asked_with_64_kib);
}

TEST(ZipDirectoryTest, ATailThatCameUpShortIsReadAgain) {
  const Bytes file = fixtures::crafted_zips().front().bytes;
  // The view starts at offset 0 but holds one byte less than the file size it states, as after a
  // short read. So need_from is the start itself here, not an offset before it.
  const FirstMember first = first_member_size({file.data(), file.size() - 1, 0, file.size()});
  EXPECT_EQ(first.listing, ZipListing::NeedBytes);
  EXPECT_EQ(first.need_from, 0u);
}

TEST(ZipDirectoryTest, Zip64ExtraFieldReplacesOnlyTheMarkedSizesItHolds) {
  constexpr std::uint64_t kMarker = 0xFFFFFFFFu;
  const auto field = [](std::uint16_t id, std::uint16_t length, std::vector<std::uint64_t> values) {
    Bytes b;
    fixtures::put16(b, id);
    fixtures::put16(b, length);
    for (const std::uint64_t v : values) fixtures::put64(b, v);
    // Cuts or zero-fills the data to the stated length after the four bytes of id and length: a
    // length of 16 gives 20 bytes.
    b.resize(4u + length);
    return b;
  };
  struct Case {
    const char* what;
    Bytes extra;
    std::uint64_t uncompressed, compressed;
    std::uint64_t want_uncompressed, want_compressed;
  } cases[] = {
      {"both marked", field(1, 16, {7000000000, 6000000000}), kMarker, kMarker, 7000000000, 6000000000},
      {"only the compressed size marked: it comes first", field(1, 8, {6000000000}), 100, kMarker, 100, 6000000000},
      {"both marked, room for one", field(1, 8, {7000000000}), kMarker, kMarker, 7000000000, kMarker},
      {"none marked", field(1, 16, {1, 2}), 100, 50, 100, 50},
      {"another field's id", field(9, 16, {1, 2}), kMarker, kMarker, kMarker, kMarker},
      {"field longer than the extra field", [&] {
         Bytes b = field(1, 16, {7000000000, 6000000000});
         // The header still states 16 bytes of data but only 8 of the 20 bytes' data remain. The
         // first size is there whole, yet neither may be taken.
         b.resize(12);
         return b;
       }(), kMarker, kMarker, kMarker, kMarker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sizes are passed by reference and replaced in place, so each case works on copies and
    // keeps its inputs.
    std::uint64_t uncompressed = c.uncompressed;
    std::uint64_t compressed = c.compressed;
    zip64_member_sizes(c.extra.data(), c.extra.size(), uncompressed, compressed);
    EXPECT_EQ(uncompressed, c.want_uncompressed);
    EXPECT_EQ(compressed, c.want_compressed);
  }
}

}  // namespace
