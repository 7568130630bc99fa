// The block reads of a variables list: whatever the block size, the very reads that fgets into 200 bytes gives.
#include "database/list_reads.h"
#include "database/list_slices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/text_stream.h"

using namespace tolvmm;

namespace {

// A read as text (up to its NUL) and the bytes it took from the stream.
struct Read {
  std::string text;
  std::size_t size = 0;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
  out << r.size << " bytes '";
  for (const char c : r.text) {
    if (c == '\r') out << "\\r";
    else if (c == '\n') out << "\\n";
    else out << c;
  }
  return out << "'";
}

// The reads of a line scan: fgets into a 200-byte buffer until it gives nothing.
std::vector<Read> fgets_reads(std::FILE* file) {
  std::rewind(file);
  std::vector<Read> reads;
  char line[200];
  long at = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const long next = std::ftell(file);
    reads.push_back({line, static_cast<std::size_t>(next - at)});
    at = next;
  }
  return reads;
}

std::vector<Read> block_reads(std::FILE* file, std::size_t block_size, bool* failed = nullptr) {
  ListReader reader;
  start_reads(reader, file, block_size);
  std::vector<Read> reads;
  ListRead read;
  while (next_read(reader, read)) {
    EXPECT_LE(read.size, kListReadMax);
    EXPECT_LE(read.length, read.size);
    reads.push_back({std::string(read.bytes, read.length), read.size});
  }
  if (failed != nullptr) *failed = reader.failed;
  return reads;
}

// The reads of the slices of slice_size bytes of source, one slice after the other, up to the first that a read error
// ends; each slice starts where a read of the whole file starts, so together they must be the reads of the file.
std::vector<Read> sliced_reads(const ListSource& source, std::uint64_t slice_size, std::size_t block_size,
                               bool* failed = nullptr) {
  std::vector<std::uint64_t> starts;
  if (!find_slice_starts(source, slice_size, starts)) {
    // An error while the slices are cut has the file read in one slice, from its top; only a failing source gives one.
    EXPECT_NE(failed, nullptr);
    starts = {0, kSourceEnd};
  }
  std::vector<Read> reads;
  if (failed != nullptr) *failed = false;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    EXPECT_LT(starts[i], starts[i + 1]);
    ListReader reader;
    start_slice_reads(reader, source, block_size, starts[i], starts[i + 1]);
    ListRead read;
    std::uint64_t at = starts[i];
    while (next_read(reader, read)) {
      EXPECT_EQ(read.at, at);
      at += read.size;
      reads.push_back({std::string(read.bytes, read.length), read.size});
    }
    if (reader.failed) {
      if (failed != nullptr) *failed = true;
      break;
    }
    // A slice ends exactly where the next one starts.
    if (starts[i + 1] != kSourceEnd) {
      EXPECT_EQ(at, starts[i + 1]);
    }
  }
  return reads;
}

// The text written to a file and opened in binary, as a list is.
struct TextFile {
  fixtures::TempDir dir;
  std::FILE* file = nullptr;
  explicit TextFile(const std::string& text) {
    fixtures::write_text(dir.file("list.txt"), text);
    file = std::fopen(dir.file("list.txt").c_str(), "rb");
  }
  ~TextFile() {
    if (file != nullptr) std::fclose(file);
  }
};

// Every block size that puts a block boundary at each place of a read that matters (inside a line, between CR and
// LF, on a NUL, at the 199th character), and one block larger than the whole text.
void expect_same_reads(const std::string& text) {
  TextFile stream(text);
  ASSERT_NE(stream.file, nullptr);
  const std::vector<Read> want = fgets_reads(stream.file);
  for (std::size_t block = 1; block <= 3 * kListReadMax; ++block) {
    ASSERT_EQ(block_reads(stream.file, block), want) << "block " << block;
  }
  ASSERT_EQ(block_reads(stream.file, kListBlockSize), want);
  // Slices of every small size, whose boundaries fall inside long lines, between CR and LF, on NULs; and one slice.
  fixtures::TextStream memory{text};
  const ListSource source = fixtures::text_source(memory);
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, kListBlockSize}) {
    for (std::uint64_t slice = 1; slice <= 2 * kListReadMax + 3; ++slice)
      ASSERT_EQ(sliced_reads(source, slice, block), want) << "slice " << slice << ", block " << block;
    ASSERT_EQ(sliced_reads(source, text.size() + 1, block), want) << "block " << block;
  }
}

TEST(ListReadsTest, TheReadsOfFgetsWhateverTheBlockSize) {
  const std::string long_line = std::string(198, 'x') + "0000abcd|Split|1|2";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line without a line end", "0000abcd|Game|1|2"},
      {"line ends of every kind", "a\r\nb\nc\rd\r\n\n\r\n"},
      {"a line of exactly 199 characters with its line feed", std::string(198, 'y') + "\n" + "0000abcd|x\n"},
      {"a CR that the 199-character cut splits off from its LF", std::string(198, 'y') + "\r\n0000abcd|x\r\n"},
      // After a first line, as most reads of a long list come: their window is held whole.
      {"lines of 199 to 201 characters after a first line",
       "a\n" + std::string(198, 'y') + "\n" + std::string(199, 'y') + "\n" + std::string(200, 'y') + "\n0000abcd|x\n"},
      {"a line split in three pieces, the last one starting a CRC", std::string(398, 'z') + "0000abcd|Game\r\n"},
      {"a long line ending at the end of the file", long_line},
      {"NUL bytes at the start, inside and at the end of a read",
       std::string("\0abc\n0000ab\0cd|x\nend\0", 21) + std::string(250, 'q') + std::string(1, '\0')},
      {"a NUL past the 199-character cut", std::string(200, 'n') + std::string(1, '\0') + "tail\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_same_reads(c.text);
  }
}

TEST(ListReadsTest, RandomTextsOfFewCharacters) {
  // Runs of one character make lines of every length around the cut, and line ends and NULs at every place.
  const char alphabet[] = {'a', '0', '\r', '\n', '\0'};
  std::mt19937 random(5);
  for (int round = 0; round < 60; ++round) {
    std::string text;
    const std::size_t runs = random() % 12;
    for (std::size_t i = 0; i < runs; ++i) text.append(random() % 5 == 0 ? 1 + random() % 420 : 1 + random() % 3,
                                                       alphabet[random() % std::size(alphabet)]);
    SCOPED_TRACE("round " + std::to_string(round));
    expect_same_reads(text);
  }
}

// A read with where it starts.
struct PlacedRead {
  std::uint64_t at = 0;
  Read read;
};

// The reads next_read_where gives of source in slices (one slice when slice_size is past its end), with maybe_wanted
// saying true for reads that start with one of the characters of starts.
std::vector<PlacedRead> reads_where(const ListSource& source, std::uint64_t slice_size, std::size_t block_size,
                                    const std::string& starts) {
  std::vector<std::uint64_t> slice_starts;
  EXPECT_TRUE(find_slice_starts(source, slice_size, slice_starts));
  std::vector<PlacedRead> reads;
  for (std::size_t i = 0; i + 1 < slice_starts.size(); ++i) {
    ListReader reader;
    start_slice_reads(reader, source, block_size, slice_starts[i], slice_starts[i + 1]);
    ListRead read;
    const auto maybe_wanted = [&](const char* bytes) { return starts.find(bytes[0]) != std::string::npos; };
    while (next_read_where(reader, read, maybe_wanted)) {
      EXPECT_LE(read.length, read.size);
      reads.push_back({read.at, {std::string(read.bytes, read.length), read.size}});
    }
  }
  return reads;
}

// Reads passed over unseen are only those the filter rules out: every read it lets through is given, and whatever is
// given is a read of fgets, at its place. Lists long enough for whole blocks of line feeds to be passed over, with
// lines of every length around the cut, NULs, CRs and runs without any line feed.
TEST(ListReadsTest, ReadsPassedOverAreOnlyThoseTheFilterRulesOut) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    while (text.size() < 3000 + static_cast<std::size_t>(round) * 400) {
      const auto kind = static_cast<unsigned>(random() % 10);
      const std::size_t length = kind == 0 ? 150 + random() % 700 : kind == 1 ? random() % 8 : 8 + random() % 40;
      for (std::size_t i = 0; i < length; ++i) text.push_back("0123456789abcdef|xyz\r"[random() % 21]);
      if (kind == 2) text[text.size() - 1 - random() % std::min<std::size_t>(length, 5)] = '\0';
      // A NUL as the last character of the first 199-character piece of a long line, or anywhere in it.
      if (kind == 0 && random() % 2 == 0) {
        text[text.size() - length + (length > 198 && random() % 2 == 0 ? 198 : random() % length)] = '\0';
      }
      if (random() % 50 != 0) text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    TextFile stream(text);
    ASSERT_NE(stream.file, nullptr);
    const std::vector<Read> want = fgets_reads(stream.file);
    fixtures::TextStream memory{text};
    const ListSource source = fixtures::text_source(memory);
    const std::vector<std::string> filters = {"", "0", "05af", "0123456789abcdef|xyz\r\n", std::string(1, '\0')};
    for (const std::string& starts : filters) {
      for (const std::size_t block : {std::size_t{263}, std::size_t{300}, std::size_t{1000}, kListBlockSize}) {
        for (const std::uint64_t slice : {std::uint64_t{700}, std::uint64_t{text.size() + 1}}) {
          SCOPED_TRACE("round " + std::to_string(round) + ", starts '" + starts + "', block " +
                       std::to_string(block) + ", slice " + std::to_string(slice));
          const std::vector<PlacedRead> got = reads_where(source, slice, block, starts);
          std::size_t next = 0;
          std::uint64_t at = 0;
          for (const Read& read : want) {
            const bool given = next < got.size() && got[next].at == at;
            if (given) {
              EXPECT_EQ(got[next].read, read) << "at " << at;
              ++next;
            } else if (!read.text.empty() && starts.find(read.text[0]) != std::string::npos) {
              ADD_FAILURE() << "the read at " << at << " was passed over: " << read;
            }
            at += read.size;
          }
          EXPECT_EQ(next, got.size()) << "reads given that fgets does not give";
          // With a large block, most reads the filter rules out are passed over.
          if (starts.empty() && block == kListBlockSize && slice > text.size()) {
            EXPECT_LT(got.size(), want.size() / 2);
          }
        }
      }
    }
  }
}

#ifdef __GLIBC__
// A read error ends the reads where fgets ends them: the reads before it are given, the one it breaks off is not.
TEST(ListReadsTest, AReadErrorEndsTheReadsAsItEndsFgets) {
  fixtures::TextStream failing;
  failing.text = "- Sprite following Variables\r\n0000abcd|One|1|2\r\n" + std::string(300, 'w') +
                 "\r\n12345678|Two|3|4\r\n0badf00d|Three";
  for (std::size_t fail_at = 0; fail_at <= failing.text.size() + 1; ++fail_at) {
    failing.fail_at = fail_at;
    std::FILE* file = fixtures::open_text_stream(failing);
    ASSERT_NE(file, nullptr);
    const std::vector<Read> want = fgets_reads(file);
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{199}, std::size_t{256},
                                    kListBlockSize}) {
      bool failed = false;
      EXPECT_EQ(block_reads(file, block, &failed), want) << "fail at " << fail_at << ", block " << block;
      // Even at the end of the text, the stream answers with an error rather than with its end.
      EXPECT_EQ(failed, fail_at <= failing.text.size()) << "fail at " << fail_at << ", block " << block;
      // Slices read at positions end the reads at the same place, whichever slice the error falls in.
      for (const std::uint64_t slice : {1u, 2u, 9u, 40u, 199u, 200u}) {
        EXPECT_EQ(sliced_reads(fixtures::text_source(failing), slice, block, &failed), want)
            << "fail at " << fail_at << ", block " << block << ", slice " << slice;
        EXPECT_EQ(failed, fail_at <= failing.text.size()) << "fail at " << fail_at << ", slice " << slice;
      }
    }
    std::fclose(file);
  }
}
#endif

}  // namespace
