// The variables list: the header line, the fields of an entry line, line ends, long lines, and opening the list.
#include "database/vars_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/text_stream.h"

using namespace tolvmm;

namespace {

using fixtures::TempDir;

constexpr const char* kHeader = "- Sprite following Variables\r\n";
constexpr const char* kNotFound = "Variables file not found, variables won't be added / names looked up...\r\n";

// "%08x" of kLetters holds letters, so the list must write it in lowercase; kDigits reads the same in either case.
constexpr std::uint32_t kLetters = 0x0000abcd;
constexpr const char* kLettersText = "0000abcd";
constexpr std::uint32_t kDigits = 0x12345678;

struct Found {
  bool in_database = false;
  bool has_vars = false;
  std::int32_t var1 = 0;
  std::int32_t var2 = 0;
  bool name_found = false;
  std::string name;
};

bool operator==(const Found& a, const Found& b) {
  return a.in_database == b.in_database && a.has_vars == b.has_vars && a.var1 == b.var1 && a.var2 == b.var2 &&
         a.name_found == b.name_found && a.name == b.name;
}

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{in_database " << f.in_database << ", has_vars " << f.has_vars << ", var1 " << f.var1 << ", var2 "
             << f.var2 << ", name_found " << f.name_found << ", name '" << f.name << "'}";
}

Found found_of(const DatabaseEntry& e) { return {e.in_database, e.has_vars, e.var1, e.var2, e.name_found, e.name}; }

const Found kUnknown{};

class VarsListTest : public ::testing::Test {
 protected:
  void TearDown() override { close_list(list); }

  // Writes the list and opens it the way a run does.
  void open(const std::string& text) {
    close_list(list);
    fixtures::write_text(dir.file("vars.txt"), text);
    settings.varsfile = dir.file("vars.txt");
    ASSERT_TRUE(open_list(settings, list, log));
  }

  // Both passes on one entry, variables first as the menu pass does; the other order must give the same, so neither
  // pass touches what the other found.
  Found look_up(std::uint32_t crc) {
    DatabaseEntry vars_first;
    lookup_variables(list, crc, vars_first);
    lookup_name(list, crc, vars_first);
    DatabaseEntry name_first;
    lookup_name(list, crc, name_first);
    lookup_variables(list, crc, name_first);
    EXPECT_EQ(found_of(vars_first), found_of(name_first));
    return found_of(vars_first);
  }

  Found look_up_in(const std::string& text, std::uint32_t crc) {
    open(text);
    return look_up(crc);
  }

  TempDir dir;
  Settings settings;
  VarsList list;
  LogText log;
};

// An entry line for kLetters, without its line end; each is tried with CR LF, a lone LF, and as the file's last line
// without any line end, which must all read alike.
TEST_F(VarsListTest, EntryFields) {
  struct Case {
    std::string rest;  // the line after the eight CRC digits
    Found found;
  };
  const Case cases[] = {
      {"|Game Name|1|4", {true, true, 1, 4, true, "Game Name"}},
      {"|Game Name|0|32|extra", {true, true, 0, 32, true, "Game Name"}},  // '0' is a field all the same
      {"|Game Name||5", {true, false, 0, 5, true, "Game Name"}},
      {"|Game Name", {true, false, 0, 0, true, "Game Name"}},
      {"", {true, false, 0, 0, true, ""}},
      {"|", {true, false, 0, 0, true, ""}},
      {"|Game Name|", {true, false, 0, 0, true, "Game Name"}},
      {"|Game Name|1|", {true, true, 1, 0, true, "Game Name"}},
      {"|Game Name|7 9", {true, true, 7, 9, true, "Game Name"}},  // a space also ends the first variable
      {"|Game Name|7| 9", {true, true, 7, 0, true, "Game Name"}},  // the second ends at once at the space
      {"|Game Name|1|4 comment", {true, true, 1, 4, true, "Game Name"}},
      {"||1|4", {true, true, 1, 4, true, ""}},
      {":Game Name|1|4", {true, true, 1, 4, true, "Game Name"}},  // the separator's value is not tested
      {"|Game Name|-12|+7", {true, true, -12, 7, true, "Game Name"}},
      {"|Game Name|12abc|x9", {true, true, 12, 0, true, "Game Name"}},
      {"|Game Name|abc|4", {true, true, 0, 4, true, "Game Name"}},  // not a number, yet not empty
      {"|Game Name|-|+", {true, true, 0, 0, true, "Game Name"}},
      {"|Game Name|\t5|\t6", {true, true, 5, 6, true, "Game Name"}},  // white space before the digits
      // A field longer than six characters is read whole.
      {"|Game Name|1234567|-7654321", {true, true, 1234567, -7654321, true, "Game Name"}},
      {"|Game Name|0000000042|-000000042", {true, true, 42, -42, true, "Game Name"}},
      // The 32-bit range, and numbers beyond it held at its ends.
      {"|Game Name|2147483647|-2147483648", {true, true, 2147483647, INT32_MIN, true, "Game Name"}},
      {"|Game Name|2147483648|-2147483649", {true, true, 2147483647, INT32_MIN, true, "Game Name"}},
      {"|Game Name|99999999999999999999|-99999999999999999999", {true, true, 2147483647, INT32_MIN, true, "Game Name"}},
      // The variables pass also ends the name at a CR; the name pass does not.
      {"|Game\rName|1|4", {true, true, 0, 1, true, "Game\rName"}},
  };
  for (const Case& c : cases) {
    for (const char* end : {"\r\n", "\n", ""}) {
      const std::string line = kLettersText + c.rest + end;
      SCOPED_TRACE(::testing::PrintToString(line));
      EXPECT_EQ(look_up_in(std::string("intro\r\n") + kHeader + "comment\r\n" + line, kLetters), c.found);
    }
  }
}

TEST_F(VarsListTest, HeaderLine) {
  struct Case {
    std::string line;
    bool header;
  };
  const Case cases[] = {
      {"- Sprite following Variables\r\n", true},
      {"- Sprite following Variables\n", true},
      {"- Sprite following Variables (see readme)\r\n", true},
      {"- Sprite following Variablesiables\r\n", true},
      {"Sprite following Variables\r\n", false},
      {" - Sprite following Variables\r\n", false},
      {"- sprite following Variables\r\n", false},
      {"-- Sprite following Variables\r\n", false},
      // Without "iables" the whole line is compared, line end included.
      {"- Sprite following Var\r\n", false},
      {"- Sprite following Var\n", false},
      {"- Sprite following Variable\r\n", false},
      {"- Sprite following Variations\r\n", false},
      // The text is cut at the first "iables".
      {"Variables: - Sprite following Variables\r\n", false},
      // The 199-character reads make the rest of a long line a line of its own.
      {std::string(199, '=') + "- Sprite following Variables\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    open("Tolvane list\r\n" + c.line + kLettersText + "|Game|1|2\r\n");
    EXPECT_EQ(find_entries_start(list), c.header);
    const Found expected = c.header ? Found{true, true, 1, 2, true, "Game"} : kUnknown;
    EXPECT_EQ(look_up(kLetters), expected);
  }
}

TEST_F(VarsListTest, CrcIsWrittenAsEightLowercaseDigits) {
  struct Case {
    std::string line_crc;
    std::uint32_t crc;
    bool found;
  };
  const Case cases[] = {
      {"0000abcd", kLetters, true},   {"0000ABCD", kLetters, false}, {"0000aBcd", kLetters, false},
      {"12345678", kDigits, true},    {"00000001", 0x00000001, true}, {"1", 0x00000001, false},
      {"0000001", 0x00000001, false}, {"ffffffff", 0xffffffff, true}, {"FFFFFFFF", 0xffffffff, false},
      {"00000000", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_crc);
    const Found f = look_up_in(std::string(kHeader) + c.line_crc + "|Game|3|4\r\n", c.crc);
    EXPECT_EQ(f, c.found ? (Found{true, true, 3, 4, true, "Game"}) : kUnknown);
  }
}

TEST_F(VarsListTest, OnlyTheFirstLineAfterTheHeaderCounts) {
  open(std::string(kLettersText) + "|Before Header|9|9\r\n" + kHeader + "12345678|Other|5|5\r\n" + kLettersText +
       "|First|1|2\r\n" + kLettersText + "|Second|3|4\r\n");
  EXPECT_EQ(look_up(kLetters), (Found{true, true, 1, 2, true, "First"}));
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 5, 5, true, "Other"}));

  open(std::string(kLettersText) + "|Before Header|9|9\r\n" + kHeader + "12345678|Other|5|5\r\n");
  EXPECT_EQ(look_up(kLetters), kUnknown);
}

TEST_F(VarsListTest, EveryLookupStartsAtTheTop) {
  open(std::string(kHeader) + kLettersText + "|Early|1|1\r\n12345678|Late|2|2\r\n");
  // A late line, then an earlier one, then a miss that reads to the end, then the early one again.
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 2, 2, true, "Late"}));
  EXPECT_EQ(look_up(kLetters), (Found{true, true, 1, 1, true, "Early"}));
  EXPECT_EQ(look_up(0x0badf00d), kUnknown);
  EXPECT_EQ(look_up(kLetters), (Found{true, true, 1, 1, true, "Early"}));
  EXPECT_TRUE(find_entries_start(list));
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 2, 2, true, "Late"}));
}

TEST_F(VarsListTest, WithoutHeaderNothingIsFound) {
  open(std::string(kLettersText) + "|Game|1|2\r\n12345678|Other|3|4\r\n");
  EXPECT_FALSE(find_entries_start(list));
  EXPECT_EQ(look_up(kLetters), kUnknown);
  EXPECT_EQ(look_up(kDigits), kUnknown);

  open("");
  EXPECT_FALSE(find_entries_start(list));
  EXPECT_EQ(look_up(kLetters), kUnknown);
}

// Lines are read 199 characters at a time: a longer line is seen as several lines.
TEST_F(VarsListTest, LongLinesAreReadInPiecesOf199) {
  // A 250-character comment whose 200th character starts an entry: the rest is a line of its own, and it matches.
  std::string comment = std::string(199, 'x') + "12345678|Split|3|5 ";
  comment += std::string(250 - comment.size(), 'y');
  ASSERT_EQ(comment.size(), 250u);
  // A name of 200 characters: its entry line ends after the 190th, where the read stops; the variables are in the
  // next piece, which is no entry line.
  const std::string long_name(200, 'n');
  open(std::string(kHeader) + comment + "\r\n" + kLettersText + "|" + long_name + "|1|2\r\n");
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 3, 5, true, "Split"}));
  EXPECT_EQ(look_up(kLetters), (Found{true, false, 0, 0, true, std::string(190, 'n')}));

  // A read that ends between the CR and the LF: the CR belongs to the line end, not to the name, and the lone LF
  // after it is an empty line that lets the next entry be found as usual.
  const std::string name_189(189, 'm');
  open(std::string(kHeader) + kLettersText + "|" + name_189 + "\r\n12345678|Next|1|1\r\n");
  EXPECT_EQ(look_up(kLetters), (Found{true, false, 0, 0, true, name_189}));
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 1, 1, true, "Next"}));

  // 199 characters exactly before the line end: the whole name, at most 190 characters, and the line end is left.
  const std::string name_190(190, 'k');
  open(std::string(kHeader) + kLettersText + "|" + name_190 + "\r\n12345678|Next|1|1\r\n");
  EXPECT_EQ(look_up(kLetters), (Found{true, false, 0, 0, true, name_190}));
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 1, 1, true, "Next"}));
}

// A NUL byte ends the text of its line: what follows it on that line is not read, later lines are.
TEST_F(VarsListTest, NulBytesEndTheirLine) {
  const std::string nul(1, '\0');
  open(std::string(kHeader) + "junk" + nul + "12345678|Hidden|9|9\r\n" + kLettersText + "|Game" + nul +
       "Name|1|2\r\n" + nul + "\r\n12345678|Seen|3|4\r\n");
  EXPECT_EQ(look_up(kLetters), (Found{true, false, 0, 0, true, "Game"}));
  EXPECT_EQ(look_up(kDigits), (Found{true, true, 3, 4, true, "Seen"}));

  // One inside the CRC: the line is too short to carry it.
  open(std::string(kHeader) + "0000ab" + nul + "d|Game|1|2\r\n");
  EXPECT_EQ(look_up(kLetters), kUnknown);
}

// The run then goes on with both database switches off (see the run frame's tests); the list leaves the record as it
// is.
TEST_F(VarsListTest, OpenFailureLogsOnceAndFindsNothing) {
  set_program_dir(dir.path() + "/");

  // A missing file, and a folder (an empty name resolves to the program's folder), cannot be read as a list.
  for (const std::string name : {"missing.txt", "", "folder"}) {
    SCOPED_TRACE(name);
    fixtures::make_dir(dir.file("folder"));
    log.clear();
    settings.varsfile = name;
    EXPECT_FALSE(open_list(settings, list, log));
    EXPECT_EQ(list.file, nullptr);
    EXPECT_EQ(log.text(), kNotFound);

    // Lookups on the list that did not open find nothing and leave nothing behind.
    DatabaseEntry entry;
    entry.in_database = entry.has_vars = entry.name_found = true;
    entry.var1 = entry.var2 = 5;
    entry.name = "stale";
    lookup_variables(list, kLetters, entry);
    lookup_name(list, kLetters, entry);
    EXPECT_EQ(found_of(entry), kUnknown);
    EXPECT_FALSE(find_entries_start(list));
  }
}

TEST_F(VarsListTest, RelativeNameIsFoundInTheProgramFolder) {
  set_program_dir(dir.path() + "/");
  fixtures::write_text(dir.file("TolvaneVarsList.txt"), std::string(kHeader) + kLettersText + "|Game|1|2\r\n");
  settings.varsfile = "TolvaneVarsList.txt";
  ASSERT_TRUE(open_list(settings, list, log));
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(look_up(kLetters), (Found{true, true, 1, 2, true, "Game"}));

  close_list(list);
  EXPECT_EQ(list.file, nullptr);
  close_list(list);  // a second close does nothing
  EXPECT_EQ(look_up(kLetters), kUnknown);
}

// Lists built from the pieces that matter to a lookup (header lines and near misses, entries of a few CRCs written in
// either case and repeated, long lines cut by the 199-character reads, NUL bytes, every kind of line end), read in
// blocks of many sizes: for every CRC, the index gives the line that reading the list from its top gives.
TEST_F(VarsListTest, IndexAgreesWithAScanFromTheTop) {
  const std::uint32_t crcs[] = {kLetters, kDigits, 0xdeadbeef, 0x00000000, 0xffffffff, 0x0badf00d};
  const char* const headers[] = {kHeader, "- Sprite following Var\n", "- Sprite following Var", "- Sprite following\n",
                                 "x- Sprite following Variables\n", "- Sprite following Variables"};
  const char* const ends[] = {"\r\n", "\n", "\r", ""};
  std::mt19937 random(17);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto hex = [](std::uint32_t crc, bool upper) {
    char text[9];
    std::snprintf(text, sizeof text, upper ? "%08X" : "%08x", static_cast<unsigned>(crc));
    return std::string(text);
  };

  int sliced = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t pieces = pick(30);
    for (std::size_t i = 0; i < pieces; ++i) {
      switch (pick(6)) {
        case 0:
          text += headers[pick(std::size(headers))];
          break;
        case 1:
        case 2: {
          const std::string name(pick(230), static_cast<char>('a' + pick(26)));
          std::string line = hex(crcs[pick(std::size(crcs))], pick(5) == 0) + "|" + name;
          if (pick(2) == 0) line += "|" + std::to_string(pick(100)) + "|" + std::to_string(pick(100));
          text += line + ends[pick(std::size(ends))];
          break;
        }
        case 3:  // a long line whose later piece may start an entry
          text += std::string(150 + pick(100), 'x') + hex(crcs[pick(std::size(crcs))], false) + "|Split|1|2" +
                  ends[pick(std::size(ends))];
          break;
        case 4:
          text.insert(pick(text.size() + 1), 1, '\0');
          break;
        default:
          text += ends[pick(std::size(ends))];
          break;
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    // Every tenth list meets an index too small to hold all its lines, which a scan must then make up for.
    const std::uint64_t at_max = round % 10 == 9 ? pick(400) : CrcIndex{}.at_max;
    // Most lists are read in small blocks, so that block boundaries fall inside lines, between CR and LF, on NULs.
    const std::size_t block_size = round % 4 != 0 ? 1 + pick(3 * 199) : kListBlockSize;
    // Slices small enough that their boundaries fall inside long lines, at CR LF, on NULs, and around the header.
    const std::uint64_t slice_size = 1 + pick(round % 3 == 0 ? 40 : 400);
    for (const unsigned threads : {1u, 2u, 3u, 7u}) {
      // A third of the lists have their index started as a run starts it, on a thread of its own, before the first
      // question; a third have it built for some of the CRCs alone, as a run that knows its games' CRCs first does
      // (the others are then asked as well).
      const int mode = static_cast<int>((static_cast<unsigned>(round) + threads) % 3);
      SCOPED_TRACE("threads " + std::to_string(threads) + ", slices of " + std::to_string(slice_size) +
                   (mode == 1 ? ", started early" : mode == 2 ? ", for some CRCs" : ""));
      open(text);
      list.entries.at_max = at_max;
      list.block_size = block_size;
      list.threads = threads;
      list.slice_size = slice_size;
      if (mode == 1) start_index(list);
      if (mode == 2) {
        std::vector<std::uint32_t> some;
        for (const std::uint32_t crc : crcs)
          if (pick(2) == 0) some.push_back(crc);
        index_for(list, some);
      }
      std::FILE* oracle = std::fopen(dir.file("vars.txt").c_str(), "rb");
      ASSERT_NE(oracle, nullptr);
      for (const std::uint32_t crc : crcs) {
        std::string indexed, scanned;
        const bool found = find_entry_line(list, crc, indexed);
        EXPECT_EQ(found, scan_for_entry_line(oracle, crc, scanned)) << hex(crc, false);
        EXPECT_EQ(indexed, scanned) << hex(crc, false);
        EXPECT_EQ(look_up(crc).in_database, found);
      }
      sliced += list.more_entries.empty() ? 0 : 1;
      std::fclose(oracle);
    }
  }
  // The lists were indexed in several slices indeed, not all in one pass.
  EXPECT_GT(sliced, 100);
}

#ifdef __GLIBC__
// A read error mid-list ends the list where it ends a scan from the top: what comes before it is found, the line it
// breaks off and all after it are not, whether the error falls before, inside or after the header.
TEST_F(VarsListTest, AReadErrorEndsTheListAsItEndsAScan) {
  const std::string text = std::string("A list\r\n") + kHeader + kLettersText + "|Before|1|2\r\n" +
                           std::string(300, 'w') + "\r\n12345678|After|3|4\r\ndeadbeef|Last";
  const std::uint32_t crcs[] = {kLetters, kDigits, 0xdeadbeef, 0x0badf00d};
  struct Slicing {
    unsigned threads;
    std::uint64_t slice_size;
  };
  // One pass, and slices whose boundaries fall before, inside and after the header and the lines around the error.
  const Slicing slicings[] = {{1, 0}, {2, 1}, {3, 17}, {7, 40}, {2, 120}, {7, 5}};
  for (std::size_t fail_at = 0; fail_at <= text.size() + 1; fail_at += 3) {
    for (const std::size_t block : {std::size_t{5}, kListBlockSize}) {
      for (const Slicing& slicing : slicings) {
      // Every other list has its index started early, as a run starts it: the error then meets the build's thread.
      const bool early = (fail_at / 3 + slicing.threads) % 2 == 0;
      SCOPED_TRACE("fail at " + std::to_string(fail_at) + ", block " + std::to_string(block) + ", threads " +
                   std::to_string(slicing.threads) + ", slices of " + std::to_string(slicing.slice_size) +
                   (early ? ", started early" : ""));
      fixtures::TextStream listed{text, fail_at}, scanned{text, fail_at}, sliced{text, fail_at};
      close_list(list);
      list.file = fixtures::open_text_stream(listed);
      list.block_size = block;
      list.threads = slicing.threads;
      list.slice_size = slicing.slice_size;
      list.source = fixtures::text_source(sliced);
      if (early) start_index(list);
      std::FILE* oracle = fixtures::open_text_stream(scanned);
      ASSERT_NE(list.file, nullptr);
      ASSERT_NE(oracle, nullptr);
      for (const std::uint32_t crc : crcs) {
        std::string indexed, scan;
        const bool found = find_entry_line(list, crc, indexed);
        EXPECT_EQ(found, scan_for_entry_line(oracle, crc, scan)) << crc;
        EXPECT_EQ(indexed, scan) << crc;
      }
      std::fclose(oracle);
      close_list(list);
      }
    }
  }
}

// However large the list and however many games are looked up, its bytes are read once; a lookup that finds its
// line reads only that line again (a buffer or two of the stream), one that finds none reads nothing.
TEST_F(VarsListTest, AListOfAnySizeIsReadOnce) {
  fixtures::TextStream counted;
  counted.text = std::string("A generated list\r\n") + kHeader;
  constexpr std::uint32_t kEntries = 200000;
  // Distinct even CRCs, scattered over the whole range; an odd one is never in the list.
  auto crc_of = [](std::uint32_t i) { return (i * 2654435761u) << 1; };
  char line[64];
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    std::snprintf(line, sizeof line, "%08x|Game %u (U)|%u|%u\r\n", static_cast<unsigned>(crc_of(i)),
                  static_cast<unsigned>(i), static_cast<unsigned>(i % 9), static_cast<unsigned>(i % 7));
    counted.text += line;
  }
  ASSERT_GT(counted.text.size(), 5u << 20);

  // The whole list indexed, or only the CRCs asked about (as a run that knows its games' CRCs first asks for them):
  // either way the list is read once, and a CRC that it does not hold reads nothing more.
  for (const bool for_the_crcs_asked : {false, true}) {
    SCOPED_TRACE(for_the_crcs_asked ? "for the CRCs asked" : "the whole list");
    counted.bytes_read = 0;
    counted.at = 0;
    list.file = fixtures::open_text_stream(counted);
    ASSERT_NE(list.file, nullptr);
    if (for_the_crcs_asked) {
      std::vector<std::uint32_t> asked;
      for (std::uint32_t i = 0; i < kEntries; i += 97) {
        asked.push_back(crc_of(i));
        asked.push_back(crc_of(i) | 1);
      }
      index_for(list, asked);
      EXPECT_EQ(counted.bytes_read, counted.text.size());
      // Only their lines are noted, not the 200,000 of the list.
      std::size_t noted = list.entries.used;
      for (const CrcIndex& slice : list.more_entries) noted += slice.used;
      EXPECT_LE(noted, asked.size() / 2);
      EXPECT_GT(noted, 0u);
    }
    EXPECT_TRUE(find_entries_start(list));
    EXPECT_EQ(counted.bytes_read, counted.text.size());
    std::size_t found = 0;
    for (std::uint32_t i = 0; i < kEntries; i += 97) {
      const std::uint32_t crc = crc_of(i);
      const std::size_t before_miss = counted.bytes_read;
      EXPECT_EQ(look_up(crc | 1), kUnknown);
      EXPECT_EQ(counted.bytes_read, before_miss);
      EXPECT_EQ(look_up(crc), (Found{true, true, static_cast<std::int32_t>(i % 9), static_cast<std::int32_t>(i % 7),
                                     true, "Game " + std::to_string(i) + " (U)"}));
      found += 4;  // look_up asks both passes, in both orders
    }
    EXPECT_LE(counted.bytes_read, counted.text.size() + found * 2 * BUFSIZ);
    close_list(list);
  }
}

// An index started early (as a run starts it, before the folder scan) meets a list that changes before its questions:
// a line no longer where the index saw it is looked for in the list as it is now, so the answer is what a scan of
// the list gives then; a line that was never in the list read stays unknown.
TEST_F(VarsListTest, AListChangedAfterItsIndexWasStartedIsAnsweredFromWhatItHoldsNow) {
  const std::string before = std::string(kHeader) + kLettersText + "|Letters|1|2\r\n12345678|Digits|3|4\r\n";
  // Both lines move (a longer line in front), the letters' line changes, the digits' line goes.
  const std::string after = std::string(kHeader) + "deadbeef|A longer line that pushes the others on|5|6\r\n" +
                            kLettersText + "|Letters Again|7|8\r\n";
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    open(before);
    list.threads = threads;
    list.slice_size = 8;
    start_index(list);
    ASSERT_TRUE(find_entries_start(list));  // waits for the index
    // Rewritten in place, as an editor that keeps the file does: the run's open file sees the new bytes.
    std::FILE* same = std::fopen(dir.file("vars.txt").c_str(), "r+b");
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(std::fwrite(after.data(), 1, after.size(), same), after.size());
    std::fclose(same);
    EXPECT_EQ(look_up(kLetters), (Found{true, true, 7, 8, true, "Letters Again"}));
    EXPECT_EQ(look_up(kDigits), kUnknown);
    EXPECT_EQ(look_up(0xdeadbeef), kUnknown);
  }
}

#endif

}  // namespace
