// CRC-32 and raw inflate, whichever library the build does them with: the same results for every kind of stream.
#include "platform/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using platform::InflateResult;

// A raw deflate stream (no wrapper) of data, as zip archives hold it.
Bytes deflate_raw(const Bytes& data) {
  z_stream stream{};
  EXPECT_EQ(::deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(::deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(::deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  ::deflateEnd(&stream);
  return out;
}

TEST(DeflateTest, Crc32IsTheZipChecksumInAnyPieces) {
  const std::string check = "123456789";
  const auto* digits = reinterpret_cast<const unsigned char*>(check.data());
  EXPECT_EQ(platform::crc32_update(0, digits, check.size()), 0xCBF43926u);
  EXPECT_EQ(platform::crc32_update(platform::crc32_update(0, digits, 4), digits + 4, 5), 0xCBF43926u);
  EXPECT_EQ(platform::crc32_update(0, nullptr, 0), 0u);
  const Bytes image = fixtures::make_bytes(300000, 7);
  EXPECT_EQ(platform::crc32_update(0, image.data(), image.size()),
            ::crc32(0, image.data(), static_cast<uInt>(image.size())));
}

TEST(DeflateTest, InflateTellsWholeShortDamagedAndLongerStreamsApart) {
  Bytes image = fixtures::make_ines(0, 2, 1, 9);
  for (std::size_t i = 0; i < 20000; ++i) image.push_back(static_cast<unsigned char>(i % 7));  // shrinks well
  const Bytes stream = deflate_raw(image);
  Bytes damaged = stream;
  for (std::size_t i = 0; i < 16; ++i) damaged[damaged.size() / 2 + i] ^= 0xA5;
  Bytes trailing = stream;
  trailing.insert(trailing.end(), {'P', 'K', 1, 2});  // the archive's next record follows the stream

  const struct Case {
    const char* label;
    Bytes in;
    std::size_t out_size;
    InflateResult result;
    std::size_t produced;
  } cases[] = {
      {"whole stream, exact room", stream, image.size(), InflateResult::Complete, image.size()},
      {"whole stream, room to spare", stream, image.size() + 100, InflateResult::Complete, image.size()},
      {"bytes after the stream are left alone", trailing, image.size(), InflateResult::Complete, image.size()},
      {"longer than the room: its first bytes", stream, 1000, InflateResult::OutputFull, 1000},
      {"cut short", Bytes(stream.begin(), stream.begin() + stream.size() / 2), image.size(), InflateResult::Bad, 0},
      {"nothing at all", {}, image.size(), InflateResult::Bad, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes out(c.out_size, 0xEE);
    std::size_t produced = 12345;
    EXPECT_EQ(platform::inflate_raw(c.in.data(), c.in.size(), out.data(), out.size(), produced), c.result);
    if (c.result == InflateResult::Bad) continue;  // what a failed inflate leaves in out is no one's business
    EXPECT_EQ(produced, c.produced);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced), image.begin()));
  }

  // Damage shows as a failure or, should the bytes still decode, as other bytes, which the CRC check then refuses.
  Bytes out(image.size());
  std::size_t produced = 0;
  const InflateResult result = platform::inflate_raw(damaged.data(), damaged.size(), out.data(), out.size(), produced);
  EXPECT_TRUE(result == InflateResult::Bad || out != image);

  // An empty image: its stream inflates into no room at all, even without a buffer.
  const Bytes empty = deflate_raw({});
  EXPECT_EQ(platform::inflate_raw(empty.data(), empty.size(), nullptr, 0, produced), InflateResult::Complete);
  EXPECT_EQ(produced, 0u);
}

}  // namespace
