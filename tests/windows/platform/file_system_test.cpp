// The Windows file layer: listing, lengths, opening by UTF-8 name, the replaced output, archives by UTF-8 name.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/archive_listing.h"
#include "builder/rom_source.h"
#include "platform/dir_list.h"
#include "platform/file_identity.h"
#include "platform/file_info.h"
#include "platform/file_open.h"
#include "platform/utf16.h"
#include "platform/whole_file.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// Names in several scripts, and one with a character outside the Basic Multilingual Plane (a UTF-16 pair).
const std::string kFrench = "\xc3\x89t\xc3\xa9 \xc3\xa0 Paris.nes";       // Été à Paris.nes
const std::string kJapanese = "\xe3\x82\xbc\xe3\x83\xab\xe3\x83\x80.nes";  // ゼルダ.nes
const std::string kCyrillic = "\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0.zip";      // Игра.zip
// The bytes F0 9F 8E AE are U+1F3AE, which UTF-16 holds as the two units D83C DFAE. A conversion
// that took each unit for a whole character would garble this name, while the names above would
// still pass.
const std::string kPair = "\xf0\x9f\x8e\xae game.nes";                      // 🎮 game.nes

// Makes three files and a folder, collects what the callback is given, and compares it with the
// expected entries after sorting both lists by name, so the test doesn't depend on the order in
// which the folder is listed.
TEST(WindowsFilesTest, ListingGivesUtf8NamesKindsAndSizes) {
  TempDir dir;
  fixtures::write_file(dir.file(kFrench), fixtures::make_bytes(5, 1));
  // 70000 doesn't fit in 16 bits: a size cut to that width would come out as 4464.
  fixtures::write_file(dir.file(kJapanese), fixtures::make_bytes(70000, 2));
  fixtures::write_file(dir.file(kPair), {});
  fixtures::make_dir(dir.file(kCyrillic));
  struct Seen {
    std::string name;
    platform::EntryKind kind;
    std::uint64_t size;
    // Names are unique within the folder, so ordering by name alone puts both lists in the same
    // sequence.
    bool operator<(const Seen& o) const { return name < o.name; }
  };
  std::vector<Seen> seen;
  ASSERT_TRUE(platform::list_dir(dir.path() + "\\", [&](const platform::DirEntry& e) {
    seen.push_back({e.name, e.kind, e.size});
    return true;
  }));
  std::sort(seen.begin(), seen.end());
  // Exactly four entries also means that "." and ".." are not reported. It has to be an ASSERT,
  // because the loop below indexes expected by the length of seen.
  ASSERT_EQ(seen.size(), 4u);
  std::vector<Seen> expected = {{kFrench, platform::EntryKind::File, 5},
                                {kJapanese, platform::EntryKind::File, 70000},
                                {kCyrillic, platform::EntryKind::Directory, 0},
                                {kPair, platform::EntryKind::File, 0}};
  std::sort(expected.begin(), expected.end());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].name, expected[i].name) << i;
    EXPECT_EQ(seen[i].kind, expected[i].kind) << expected[i].name;
    // The size is compared for files only; the 0 in the folder's expected entry is just a filler.
    if (expected[i].kind == platform::EntryKind::File) {
      EXPECT_EQ(seen[i].size, expected[i].size) << expected[i].name;
    }
  }
}

TEST(WindowsFilesTest, ListingStartsOrFails) {
  TempDir dir;
  fixtures::make_dir(dir.file("empty"));
  fixtures::write_text(dir.file("file.txt"), "x");
  struct Case {
    std::string folder;
    bool listed;
  };
  const Case cases[] = {
      {dir.file("empty") + "\\", true},
      {dir.file("empty"), true},  // the pattern gets its own backslash
      {dir.file("missing") + "\\", false},
      {dir.file("file.txt") + "\\", false},
      {"\\", true},  // the root of the current drive, never "\\*", a network name
  };
  for (const Case& c : cases) {
    int entries = 0;
    // The result tells a folder that can't be listed from one that is listed and holds nothing:
    // the empty folder must give true with no entries.
    const bool listed = platform::list_dir(c.folder, [&](const platform::DirEntry&) {
      ++entries;
      return true;
    });
    EXPECT_EQ(listed, c.listed) << c.folder;
    // A prefix test that picks both spellings of the empty folder, with and without the final
    // backslash. The number of entries in the drive's root depends on the machine, so it isn't
    // checked.
    if (c.folder.rfind(dir.file("empty"), 0) == 0) {
      EXPECT_EQ(entries, 0) << c.folder;
    }
  }
}

TEST(WindowsFilesTest, RegularFileLengthOnlyForFilesOnDisk) {
  TempDir dir;
  fixtures::write_file(dir.file(kJapanese), fixtures::make_bytes(12345, 3));
  fixtures::make_dir(dir.file("folder.nes"));
  // 7 is a marker that none of the files here has as its length. It shows below that a failed call
  // leaves the caller's variable untouched.
  std::uint64_t length = 7;
  EXPECT_TRUE(platform::regular_file_length(dir.file(kJapanese), length));
  EXPECT_EQ(length, 12345u);
  // Three ways not to be a file on disk: a folder with a file's name, a name that doesn't exist,
  // and NUL, a device that can be opened but has no stored length.
  for (const std::string& path : {dir.file("folder.nes"), dir.file("missing.nes"), std::string("NUL")}) {
    length = 7;
    EXPECT_FALSE(platform::regular_file_length(path, length)) << path;
    EXPECT_EQ(length, 7u) << path;
  }
}

TEST(WindowsFilesTest, OpenRegularFileOnlyForFilesOnDisk) {
  TempDir dir;
  const Bytes content = fixtures::make_bytes(5000, 3);
  fixtures::write_file(dir.file(kJapanese), content);
  fixtures::make_dir(dir.file("folder.nes"));
  bool not_regular = true;
  std::FILE* file = platform::open_regular_file(dir.file(kJapanese), not_regular);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(not_regular);
  // One byte more than the content, so that a stream giving too much would show as well as one
  // giving too little: the buffer is cut to what fread returned, then compared whole.
  Bytes read(content.size() + 1);
  read.resize(std::fread(read.data(), 1, read.size(), file));
  std::fclose(file);
  EXPECT_EQ(read, content);
  // A null result alone doesn't say why the open failed. The flag separates something that exists
  // but is no regular file from a name that isn't there.
  struct Case {
    std::string path;
    bool not_regular;
  } cases[] = {{dir.file("folder.nes"), true}, {"NUL", true}, {dir.file("missing.nes"), false}};
  for (const Case& c : cases) {
    // Preset to the opposite of the expected value, so the check passes only if the call itself
    // sets the flag, even when it fails.
    not_regular = !c.not_regular;
    EXPECT_EQ(platform::open_regular_file(c.path, not_regular), nullptr) << c.path;
    EXPECT_EQ(not_regular, c.not_regular) << c.path;
  }
}

TEST(WindowsFilesTest, OpenFileTakesUtf8NamesAndTextModeWritesCrLf) {
  TempDir dir;
  const std::string path = dir.file(kPair + ".txt");
  std::FILE* f = platform::open_file(path, "w");
  ASSERT_NE(f, nullptr);
  std::fputs("one\ntwo\r\n", f);
  ASSERT_EQ(std::fclose(f), 0);
  // A text-mode stream ends each line with CR LF; a CR already there stays, as on any Windows system.
  EXPECT_EQ(fixtures::read_text(path), "one\r\ntwo\r\r\n");

  // Reading in text mode undoes the translation: the file holds "one" CR LF, and fgets must return
  // it with a bare newline.
  f = platform::open_file(path, "r");
  ASSERT_NE(f, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  std::fclose(f);

  EXPECT_TRUE(platform::remove_file(path));
  EXPECT_FALSE(fixtures::file_exists(path));
  // Gone already is as good as removed; a folder in the file's place is not removed.
  EXPECT_TRUE(platform::remove_file(path));
  // The folder takes the very name just removed, and the file inside it shows afterwards that its
  // contents were left alone too.
  fixtures::make_dir(path);
  fixtures::write_text(path + "\\inside", "x");
  EXPECT_FALSE(platform::remove_file(path));
  EXPECT_TRUE(fixtures::file_exists(path + "\\inside"));
}

TEST(WindowsFilesTest, ReplacementLeavesTheOldFileUntilItIsMovedOver) {
  TempDir dir;
  const std::string target = dir.file("Men\xc3\xbc.gba");  // Menü.gba
  fixtures::write_text(target, "old");
  platform::Replacement file;
  ASSERT_TRUE(platform::open_replacement(target, file));
  EXPECT_EQ(file.path, target);
  EXPECT_FALSE(file.direct);
  // A short name in the same folder, whatever the length of the output's.
  EXPECT_EQ(file.temp_path.rfind(dir.file(".tolvmm-"), 0), 0u) << file.temp_path;
  // Six characters follow the prefix, and the path is compared by length because they differ from
  // one replacement to the next.
  EXPECT_EQ(file.temp_path.size(), dir.file(".tolvmm-").size() + 6) << file.temp_path;
  std::fputs("new\n", file.out);
  // The text must leave the stream's buffer before the temporary file is read by name below;
  // without the flush that read could find it empty.
  ASSERT_TRUE(std::fflush(file.out) == 0);
  EXPECT_EQ(fixtures::read_text(target), "old");
  EXPECT_EQ(fixtures::read_text(file.temp_path), "new\n");  // binary: no CR added
  // Copied before the commit, so the check that the temporary file is gone doesn't rest on what
  // the commit leaves in the struct.
  const std::string temp = file.temp_path;
  ASSERT_TRUE(platform::commit_replacement(file));
  EXPECT_EQ(fixtures::read_text(target), "new\n");
  EXPECT_FALSE(fixtures::file_exists(temp));

  // Two replacements of the same file at once get different names; a discard removes each.
  platform::Replacement a, b;
  ASSERT_TRUE(platform::open_replacement(target, a));
  ASSERT_TRUE(platform::open_replacement(target, b));
  EXPECT_NE(a.temp_path, b.temp_path);
  platform::discard_replacement(a);
  platform::discard_replacement(b);
  // The target's name alone in the folder shows that both temporary files are gone, and its text
  // below that neither discard touched it.
  EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{"Men\xc3\xbc.gba"});
  EXPECT_EQ(fixtures::read_text(target), "new\n");
}

TEST(WindowsFilesTest, ReplacementOfADeviceOrAFolder) {
  TempDir dir;
  platform::Replacement file;
  ASSERT_TRUE(platform::open_replacement("NUL", file));
  EXPECT_TRUE(file.direct);  // written directly, never replaced
  EXPECT_EQ(file.temp_path, "");
  EXPECT_GE(std::fputs("discarded", file.out), 0);
  EXPECT_TRUE(platform::commit_replacement(file));

  fixtures::make_dir(dir.file("out"));
  EXPECT_FALSE(platform::open_replacement(dir.file("out"), file));
  EXPECT_FALSE(platform::open_replacement(dir.file("missing") + "\\menu.gba", file));
  // Neither failed open may leave a temporary file behind: the folder made above is still the only
  // entry.
  EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{"out"});
}

TEST(WindowsFilesTest, AWholeFileIsWrittenWithItsLineEndsOrNotAtAll) {
  TempDir dir;
  const std::string target = dir.file("tolvmmw \xc3\xa9.ini");
  fixtures::write_text(target, "old");
  ASSERT_TRUE(platform::write_whole_file(target, "a=1\nb=2\n", platform::FileText::text));
  EXPECT_EQ(fixtures::read_text(target), "a=1\r\nb=2\r\n");
  // The same text is 10 bytes with CR LF and 8 without, so this write also replaces a longer file
  // with a shorter one; a tail left from the first would show in the comparison.
  ASSERT_TRUE(platform::write_whole_file(target, "a=1\nb=2\n", platform::FileText::bytes));
  EXPECT_EQ(fixtures::read_text(target), "a=1\nb=2\n");

  // A folder in the way, or one that is missing: nothing written, nothing left.
  fixtures::make_dir(dir.file("folder.ini"));
  EXPECT_FALSE(platform::write_whole_file(dir.file("folder.ini"), "x", platform::FileText::text));
  EXPECT_EQ(fixtures::list_names(dir.file("folder.ini")), std::vector<std::string>{});
  EXPECT_FALSE(platform::write_whole_file(dir.file("missing") + "\\x.ini", "x", platform::FileText::text));
  EXPECT_EQ(fixtures::list_names(dir.path()), (std::vector<std::string>{"folder.ini", "tolvmmw \xc3\xa9.ini"}));
  // The failed writes went to other paths, and the file written before them must still hold its
  // last content.
  EXPECT_EQ(fixtures::read_text(target), "a=1\nb=2\n");
}

TEST(WindowsFilesTest, ArchivesOpenByTheirUtf8Names) {
  TempDir dir;
  const Bytes image = fixtures::make_ines(0, 2, 1, 9);
  // Both the archive and its one member have names outside ASCII, so the archive's own path and
  // the name stored in it are both put to use.
  fixtures::make_zip(dir.file(kCyrillic), {{kJapanese, image}});
  std::uint64_t size = 0;
  ASSERT_TRUE(archive_first_member_size(dir.file(kCyrillic), size));
  EXPECT_EQ(size, image.size());

  RomSource source;
  fixtures::RecordingReporter reporter;
  ASSERT_EQ(open_source(dir.path() + "\\", kCyrillic, source, reporter), SourceResult::Opened);
  EXPECT_EQ(source.length, image.size());
  // Eight hex digits and the closing null.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(source.crc));
  EXPECT_EQ(crc, fixtures::crc_hex_after_header(image));
  // The same source is opened again below for a plain file, so it is closed first.
  close_source(source);

  fixtures::write_file(dir.file(kFrench), image);
  ASSERT_EQ(open_source(dir.path() + "\\", kFrench, source, reporter), SourceResult::Opened);
  EXPECT_EQ(source.length, image.size());
  close_source(source);
}

TEST(WindowsFilesTest, IdentityIsTheSameByAnySpellingCaseOrHardLink) {
  TempDir dir;
  fixtures::make_dir(dir.file("sub"));
  fixtures::write_file(dir.file(kFrench), fixtures::make_bytes(5, 1));
  // Same length and same bytes as the first file: only a comparison of the files themselves, not
  // of their content, can tell the two apart.
  fixtures::write_file(dir.file("other.gba"), fixtures::make_bytes(5, 1));
  ASSERT_NE(::CreateHardLinkW(platform::to_utf16(dir.file("hard.gba")).c_str(),
                              platform::to_utf16(dir.file(kFrench)).c_str(), nullptr),
            0);
  platform::FileIdentity file, other;
  ASSERT_TRUE(platform::file_identity(dir.file(kFrench), file));
  // Four other ways to the first file: through a subfolder and back, with a forward slash, in
  // other letter case, and by the hard link, whose name has nothing in common with it.
  for (const std::string& same : {dir.file("sub\\..\\" + kFrench), dir.path() + "/" + kFrench,
                                  dir.file("\xc3\x89t\xc3\xa9 \xc3\xa0 PARIS.NES"), dir.file("hard.gba")}) {
    ASSERT_TRUE(platform::file_identity(same, other)) << same;
    EXPECT_TRUE(other == file) << same;
  }
  ASSERT_TRUE(platform::file_identity(dir.file("other.gba"), other));
  EXPECT_FALSE(other == file);
  EXPECT_FALSE(platform::file_identity(dir.file("missing.gba"), other));
}

}  // namespace
