// Tests of the ROM source reader: checksums, sizes, loose files and archives from several writers, and bad archives.
#include "builder/rom_source.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder/archive_listing.h"
#include "platform/zip_member.h"
#include "support/crafted_zips.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;

Bytes ines_header() {
  Bytes b = {'N', 'E', 'S', 0x1A};
  b.resize(16, 0);
  return b;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The whole image as a pass sees it: the first chunk, then everything read_source gives.
Bytes drain(RomSource& source) {
  Bytes all = source.first_chunk;
  unsigned char buffer[kChunkSize];
  std::size_t n;
  while ((n = read_source(source, buffer, sizeof buffer)) > 0) all.insert(all.end(), buffer, buffer + n);
  return all;
}

// open_source in a child process, which can be given limits of its own and is ended should it block.
fixtures::ChildResult open_in_child(const std::string& rompath, const std::string& name, rlim_t address_space = 0) {
  return fixtures::run_in_child(
      [&](fixtures::RecordingReporter& reporter) {
        if (address_space != 0) {
          const rlimit rl{address_space, address_space};
          ::setrlimit(RLIMIT_AS, &rl);
        }
        RomSource source;
        const SourceResult result = open_source(rompath, name, source, reporter);
        close_source(source);
        return static_cast<int>(result);
      },
      15);
}

// The result a child's exit status stands for.
int as_status(SourceResult result) { return static_cast<int>(result); }

class RomSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rompath = dir.path() + "/";
    fds_before = fixtures::open_descriptor_count();
  }
  void TearDown() override { EXPECT_EQ(fixtures::open_descriptor_count(), fds_before) << "a file was left open"; }

  const std::string& log_text() const { return reporter.log; }
  void clear_log() { reporter.clear(); }
  fixtures::RecordingReporter reporter;

  // Runs a shell command in the test folder.
  void sh(const std::string& command) {
    ASSERT_EQ(fixtures::run_shell("cd " + fixtures::shell_word(dir.path()) + " && " + command + " >/dev/null 2>&1"), 0)
        << command;
  }

  fixtures::TempDir dir;
  std::string rompath;
  std::size_t fds_before = 0;
};

// Checksums worked out with Python's zlib.crc32 over the bytes after the 16-byte header.
struct CrcCase {
  const char* label;
  Bytes image;
  std::uint32_t crc;
  std::uint32_t size;
};

std::vector<CrcCase> crc_cases() {
  Bytes mod251;
  for (int i = 0; i < 100000; ++i) mod251.push_back(static_cast<unsigned char>(i % 251));
  return {
      {"empty", {}, 0x00000000, 0},
      {"header only, 16 bytes", ines_header(), 0x00000000, 16},
      {"one byte after the header", concat(ines_header(), {'a'}), 0xe8b7be43, 20},
      {"check string", concat(ines_header(), {'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xcbf43926, 28},
      {"4096 zero bytes", concat(ines_header(), Bytes(4096, 0)), 0xc71c0011, 4112},
      {"20000 bytes 0xff, past the header window", concat(ines_header(), Bytes(20000, 0xff)), 0xc16d1f09, 20016},
      {"100000 bytes i mod 251", concat(ines_header(), mod251), 0xb353b8fa, 100016},
  };
}

TEST_F(RomSourceTest, ChecksumAndSizeAgreeWithIndependentValuesLooseAndZipped) {
  for (const CrcCase& c : crc_cases()) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(crc32_after_header(c.image.data(), c.image.size()), c.crc);

    fixtures::write_file(dir.file("game.nes"), c.image);
    fixtures::make_zip(dir.file("game.zip"), {{"game.nes", c.image}});
    for (const char* name : {"game.nes", "game.zip"}) {
      SCOPED_TRACE(name);
      RomSource source;
      ASSERT_EQ(open_source(rompath, name, source, reporter), SourceResult::Opened);
      EXPECT_EQ(source.crc, c.crc);
      EXPECT_EQ(source.size, c.size);
      EXPECT_EQ(source.length, c.image.size());
      EXPECT_EQ(drain(source), c.image);
      close_source(source);
    }
  }
  EXPECT_EQ(log_text(), "");
}

// A run that reads ahead hands out buffers of games written before: larger than needed and full of their bytes. What
// the reading asks for, and what it hands back, are what the budget counts.
TEST_F(RomSourceTest, BuffersHandedOutFullOfOtherBytesGiveTheSameImage) {
  const CrcCase c = crc_cases().back();
  fixtures::write_file(dir.file("game.nes"), c.image);
  fixtures::make_zip(dir.file("stored.zip"), {{"game.nes", c.image}}, "stored");
  fixtures::make_zip(dir.file("deflated.zip"), {{"game.nes", c.image}});
  // The member's compressed length, from its local header (Python's zipfile writes it there, at offset 18).
  const Bytes zip = fixtures::read_file(dir.file("deflated.zip"));
  ASSERT_GT(zip.size(), 22u);
  std::uint64_t packed_size = 0;
  for (int i = 3; i >= 0; --i) packed_size = packed_size << 8 | zip[18 + static_cast<std::size_t>(i)];
  ASSERT_GT(packed_size, 0u);
  ASSERT_LT(packed_size, c.image.size());
  struct Case {
    const char* name;
    std::uint64_t image;   // asked for the image
    std::uint64_t packed;  // asked for the compressed bytes
  } cases[] = {
      // A loose game holds one byte more, which shows a file grown since.
      {"game.nes", c.image.size() + 1, 0},
      {"stored.zip", c.image.size(), 0},
      {"deflated.zip", c.image.size(), packed_size},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<ReadRequest> asked;
    std::vector<std::size_t> released;
    ReadAdmission admission;
    admission.admit = [&](const ReadRequest& request, ReadBuffers& buffers) {
      asked.push_back(request);
      for (ImageBytes* b : {&buffers.image, &buffers.packed}) {
        b->assign(3 * c.image.size(), 0xA5);
        b->clear();
      }
      return true;
    };
    admission.release = [&](ImageBytes& packed) { released.push_back(packed.size()); };
    RomSource source;
    ASSERT_EQ(open_source(rompath, k.name, source, reporter, admission), SourceResult::Opened);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].image, k.image);
    EXPECT_EQ(asked[0].packed, k.packed);
    EXPECT_EQ(released, k.packed == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{k.packed});
    EXPECT_EQ(source.crc, c.crc);
    EXPECT_EQ(source.length, c.image.size());
    EXPECT_EQ(drain(source), c.image);
    close_source(source);
  }
  EXPECT_EQ(log_text(), "");
}

TEST_F(RomSourceTest, KindFollowsTheLastExtensionWithoutRegardToCase) {
  const Bytes image = fixtures::make_ines(0, 1, 0, 7);
  struct Case {
    const char* name;
    bool archive;
  } cases[] = {{"Mario.NES", false}, {"mario.nes", false}, {"Zelda.nEs", false}, {"game.zip.nes", false},
               {"pack.zip", true},   {"PACK.ZIP", true},   {"pack.Zip", true},  {"game.nes.zip", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.archive) {
      fixtures::make_zip(dir.file(c.name), {{"inner.nes", image}});
    } else {
      fixtures::write_file(dir.file(c.name), image);
    }
    RomSource source;
    ASSERT_EQ(open_source(rompath, c.name, source, reporter), SourceResult::Opened);
    EXPECT_EQ(source.is_archive, c.archive);
    EXPECT_EQ(source.name, c.name);
    EXPECT_EQ(drain(source), image);
    close_source(source);
  }
}

TEST_F(RomSourceTest, NameWithoutExtensionIsReadAsAnArchive) {
  // A loose image under such a name is no archive, so it is passed over.
  fixtures::write_file(dir.file("noext"), fixtures::make_ines(0, 1, 0, 1));
  RomSource source;
  EXPECT_EQ(open_source(rompath, "noext", source, reporter), SourceResult::Skipped);
  EXPECT_EQ(log_text(), "");
}

TEST_F(RomSourceTest, HeaderAndFirstChunkAreTheImagesFirstBytes) {
  const Bytes image = fixtures::make_ines(4, 2, 1, 11, 3);  // 16 + 32768 + 8192 + 3 bytes
  fixtures::write_file(dir.file("big.nes"), image);
  fixtures::make_zip(dir.file("big.zip"), {{"big.nes", image}});
  for (const char* name : {"big.nes", "big.zip"}) {
    SCOPED_TRACE(name);
    RomSource source;
    ASSERT_EQ(open_source(rompath, name, source, reporter), SourceResult::Opened);
    EXPECT_EQ(source.header, Bytes(image.begin(), image.begin() + kHeaderKept));
    EXPECT_EQ(source.first_chunk, Bytes(image.begin(), image.begin() + kChunkSize));
    EXPECT_EQ(source.size, 16u + 32768u + 8192u + 4u);
    EXPECT_EQ(fixtures::crc_hex_after_header(image), [&] {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(source.crc));
      return std::string(hex);
    }());
    close_source(source);
  }
}

TEST_F(RomSourceTest, ArchivesFromDifferentWritersReadTheSame) {
  // Half random, half repetitive, so that every writer really deflates it when asked to.
  Bytes image = fixtures::make_ines(1, 1, 1, 42, 3);
  for (std::size_t i = image.size() / 2; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i % 7);
  const Bytes other = fixtures::make_bytes(5000, 9);
  fixtures::write_file(dir.file("a_game.nes"), image);
  fixtures::write_file(dir.file("b_other.bin"), other);
  struct Writer {
    const char* label;
    std::string command;  // empty: written in the test itself
    const char* method;   // as 7z lists the first member
  } writers[] = {
      {"python stored", "", "Store"},
      {"python deflated", "", "Deflate"},
      {"hand-made stored", "", "Store"},
      {"Info-ZIP zip", "zip -q -X out.zip a_game.nes b_other.bin", "Deflate"},
      {"Info-ZIP zip, stored", "zip -q -X -0 out.zip a_game.nes b_other.bin", "Store"},
      // Sizes only in the zip64 extra field, which some minizip builds do not read themselves.
      {"Info-ZIP zip, zip64", "zip -q -X -fz out.zip a_game.nes b_other.bin", "Deflate"},
      {"Info-ZIP zip, zip64 stored", "zip -q -X -fz -0 out.zip a_game.nes b_other.bin", "Store"},
      {"7z zip format", "7z a -tzip out.zip a_game.nes b_other.bin", "Deflate"},
      {"7z zip format, stored", "7z a -tzip -mx=0 out.zip a_game.nes b_other.bin", "Store"},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.label);
    std::remove(dir.file("out.zip").c_str());
    const std::string label = w.label;
    if (label == "python stored" || label == "python deflated") {
      fixtures::make_zip(dir.file("out.zip"), {{"a_game.nes", image}, {"b_other.bin", other}},
                         label == "python stored" ? "stored" : "deflated");
    } else if (label == "hand-made stored") {
      fixtures::write_file(dir.file("out.zip"),
                           fixtures::zip_with_claim("a_game.nes", image, image.size()));
    } else {
      sh(w.command);
    }
    std::string listing;
    fixtures::run_shell("7z l -slt " + fixtures::shell_word(dir.file("out.zip")), &listing);
    const std::size_t first = listing.find("Method = ");
    ASSERT_NE(first, std::string::npos) << listing;
    EXPECT_EQ(listing.substr(first + 9, listing.find('\n', first) - first - 9), w.method);

    RomSource source;
    ASSERT_EQ(open_source(rompath, "out.zip", source, reporter), SourceResult::Opened);
    EXPECT_TRUE(source.is_archive);
    EXPECT_EQ(source.crc, crc32_after_header(image.data(), image.size()));
    EXPECT_EQ(source.size, (image.size() + 3) / 4 * 4);
    EXPECT_EQ(source.header, Bytes(image.begin(), image.begin() + kHeaderKept));
    EXPECT_EQ(drain(source), image);
    close_source(source);

    std::uint64_t size = 0;
    EXPECT_TRUE(archive_first_member_size(dir.file("out.zip"), size));
    EXPECT_EQ(size, image.size());
  }
  EXPECT_EQ(log_text(), "");
}

// An archive's directory is read from one read of its last 72 KiB: archives smaller than that, and those whose data,
// directory or first directory entry lie before it, or whose comment nearly fills the end record's reach, read alike.
TEST_F(RomSourceTest, ArchivesReadTheSameWhereverTheirDirectoryLies) {
  const Bytes image = fixtures::make_ines(0, 1, 0, 31);
  fixtures::write_file(dir.file("a_game.nes"), image);
  fixtures::write_file(dir.file("big.bin"), fixtures::make_bytes(300 * 1024, 5));
  // Python's zipfile, given the members (the game first) and a comment of so many bytes.
  auto zip = [&](const char* name, const char* members, int comment) {
    sh("python3 -c \"import zipfile\nwith zipfile.ZipFile('" + std::string(name) +
       "', 'w', zipfile.ZIP_DEFLATED) as z:\n z.write('a_game.nes')\n for n, d in " + members +
       ":\n  z.writestr(n, d, zipfile.ZIP_STORED)\n z.comment = b'c' * " + std::to_string(comment) + "\"");
  };
  zip("small.zip", "[]", 0);
  zip("data_before.zip", "[('big.bin', open('big.bin', 'rb').read())]", 0);
  zip("directory_before.zip", "[('%0120d' % i, b'') for i in range(1000)]", 0);  // 1000 entries of 166 bytes
  zip("long_comment.zip", "[('big.bin', open('big.bin', 'rb').read())]", 65000);  // near minizip's reach of 64 KiB
  for (const char* name : {"small.zip", "data_before.zip", "directory_before.zip", "long_comment.zip"}) {
    SCOPED_TRACE(name);
    RomSource source;
    ASSERT_EQ(open_source(rompath, name, source, reporter), SourceResult::Opened);
    EXPECT_EQ(source.crc, crc32_after_header(image.data(), image.size()));
    EXPECT_EQ(drain(source), image);
    close_source(source);
    std::uint64_t length = 0;
    EXPECT_TRUE(game_length(rompath, name, length, reporter));
    EXPECT_EQ(length, image.size());
  }
  EXPECT_EQ(log_text(), "");
}

// Check Size reads the directory's end and first entry from the archive's tail itself; minizip, which the reader
// opens archives with, must list each the same.
TEST_F(RomSourceTest, CraftedArchivesAreListedTheSameWithAndWithoutMinizip) {
  const std::string path = dir.file("crafted.zip");
  for (const fixtures::CraftedZip& z : fixtures::crafted_zips()) {
    SCOPED_TRACE(z.what);
    fixtures::write_file(path, z.bytes);
    std::uint64_t by_minizip = 0;
    const bool minizip_listed = archive_first_member_size(path, by_minizip);
    EXPECT_EQ(minizip_listed, z.listed.has_value());
    if (minizip_listed && z.listed) {
      EXPECT_EQ(by_minizip, *z.listed);
    }
    // Where minizip makes up bytes past the end of the file, the sound answer is given instead.
    const std::optional<std::uint64_t> want =
        z.past_end ? z.sound : (minizip_listed ? std::optional<std::uint64_t>(by_minizip) : std::nullopt);
    std::uint64_t by_tail = 0;
    const ArchiveListing listing = list_first_member(path, by_tail);
    EXPECT_EQ(listing, want ? ArchiveListing::Listed : ArchiveListing::Unlisted);
    if (listing == ArchiveListing::Listed && want) {
      EXPECT_EQ(by_tail, *want);
    }
  }
}

TEST_F(RomSourceTest, CheckSizePassesOverWhatTheReaderPassesOverAndSaysWhatItSays) {
  ASSERT_EQ(::mkfifo(dir.file("fifo.zip").c_str(), 0644), 0);
  fixtures::make_dir(dir.file("folder.zip"));
  ASSERT_EQ(::symlink(dir.file("gone.zip").c_str(), dir.file("dangling.zip").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.zip").c_str()), 0);
  fixtures::write_file(dir.file("text.zip"), Bytes(100, 'x'));
  for (const char* name : {"fifo.zip", "folder.zip", "dangling.zip", "missing.zip", "zero.zip", "text.zip"}) {
    SCOPED_TRACE(name);
    const fixtures::ChildResult child = open_in_child(rompath, name);
    ASSERT_FALSE(child.hung);
    ASSERT_EQ(child.status, as_status(SourceResult::Skipped));
    clear_log();
    reporter.events.clear();
    std::uint64_t length = 0;
    EXPECT_FALSE(game_length(rompath, name, length, reporter));
    EXPECT_EQ(log_text(), child.log);
    ASSERT_EQ(reporter.events.size(), 1u);
  }
}

TEST_F(RomSourceTest, ArchiveWhoseFirstMemberIsTextOpens) {
  const std::string text = "Read me first.\r\n";
  fixtures::make_zip(dir.file("docs.zip"), {{"readme.txt", Bytes(text.begin(), text.end())},
                                            {"game.nes", fixtures::make_ines(0, 1, 0, 3)}});
  RomSource source;
  ASSERT_EQ(open_source(rompath, "docs.zip", source, reporter), SourceResult::Opened);
  EXPECT_EQ(source.first_chunk, Bytes(text.begin(), text.end()));
  EXPECT_EQ(source.size, 16u);
  close_source(source);
  EXPECT_EQ(log_text(), "");
}

TEST_F(RomSourceTest, ArchivesThatCannotBeOpenedOrListedAreSkippedSilently) {
  const Bytes good = [&] {
    fixtures::make_zip(dir.file("good.zip"), {{"game.nes", fixtures::make_ines(0, 1, 0, 5)}});
    return fixtures::read_file(dir.file("good.zip"));
  }();
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* name;
    Bytes bytes;
    bool create;
  } cases[] = {
      {"corrupt.zip", fixtures::make_bytes(3000, 77), true},
      {"zero.zip", {}, true},
      {"truncated.zip", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), true},
      {"missing.zip", {}, false},
  };
  fixtures::make_zip(dir.file("empty.zip"), {});
  for (const Case& c : cases) {
    if (c.create) fixtures::write_file(dir.file(c.name), c.bytes);
  }
  std::vector<std::string> names = {"empty.zip"};
  for (const Case& c : cases) names.push_back(c.name);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RomSource source;
    reporter.events.clear();
    EXPECT_EQ(open_source(rompath, name, source, reporter), SourceResult::Skipped);
    EXPECT_EQ(reporter.events, (std::vector<std::string>{"game_skipped " + name + " archive_unlisted"}));
    EXPECT_EQ(source.file, nullptr);
    EXPECT_TRUE(source.member.empty());
    std::uint64_t size = 0;
    EXPECT_FALSE(archive_first_member_size(rompath + name, size));
  }
  EXPECT_EQ(log_text(), "");
}

TEST_F(RomSourceTest, MemberThatCannotBeReadWholeIsSkippedWithOneMessage) {
  const Bytes image = fixtures::make_ines(0, 2, 1, 21);
  fixtures::write_file(dir.file("a_game.nes"), image);
  // 7z stores what does not shrink, whatever method was asked for; this image does shrink.
  Bytes repetitive = ines_header();
  for (int i = 0; i < 40000; ++i) repetitive.push_back(static_cast<unsigned char>(i % 256));
  fixtures::write_file(dir.file("c_game.nes"), repetitive);

  // A deflated archive with bytes flipped in the middle of its compressed data, or a stored one with one byte
  // changed, which only the CRC check can notice.
  auto damaged = [&](const char* method, std::size_t where) {
    fixtures::make_zip(dir.file("tmp.zip"), {{"a_game.nes", image}}, method);
    Bytes z = fixtures::read_file(dir.file("tmp.zip"));
    const std::size_t data = 30 + 10;  // local header and the member's name, no extra field
    for (std::size_t i = 0; i < 8; ++i) z[data + where + i] ^= 0x5A;
    return z;
  };

  struct Case {
    const char* name;
    std::string command;  // or, when empty, bytes
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"bzip2.zip", "7z a -tzip -mm=BZip2 bzip2.zip c_game.nes", {}, "Unable to read bzip2.zip, skipping\r\n"},
      {"zipcrypto.zip", "zip -q -P secret zipcrypto.zip a_game.nes", {}, "Unable to read zipcrypto.zip, skipping\r\n"},
      {"7zcrypto.zip", "7z a -tzip -psecret 7zcrypto.zip a_game.nes", {}, "Unable to read 7zcrypto.zip, skipping\r\n"},
      {"aes.zip", "7z a -tzip -psecret -mem=AES256 aes.zip a_game.nes", {}, "Unable to read aes.zip, skipping\r\n"},
      {"damaged.zip", "", damaged("deflated", 200), "Unable to read damaged.zip, skipping\r\n"},
      {"badcrc.zip", "", damaged("stored", 30000), "Unable to read badcrc.zip, skipping\r\n"},
      {"claims4g.zip", "", fixtures::zip_with_claim("a_game.nes", image, 0xFFFFFFF0u),
       "claims4g.zip is too large for a menu ROM, skipping\r\n"},
      {"claims1t.zip", "", fixtures::zip_with_claim("a_game.nes", image, std::uint64_t{1} << 40),
       "claims1t.zip is too large for a menu ROM, skipping\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_log();
    if (c.command.empty()) {
      fixtures::write_file(dir.file(c.name), c.bytes);
    } else {
      sh(c.command);
    }
    if (std::string(c.name) == "bzip2.zip") {
      std::string listing;
      fixtures::run_shell("7z l -slt " + fixtures::shell_word(dir.file(c.name)), &listing);
      ASSERT_NE(listing.find("Method = BZip2"), std::string::npos) << listing;
    }
    RomSource source;
    EXPECT_EQ(open_source(rompath, c.name, source, reporter), SourceResult::Skipped);
    EXPECT_EQ(log_text(), c.message);
    const bool too_large = std::string(c.message).find("too large") != std::string::npos;
    EXPECT_EQ(reporter.events, (std::vector<std::string>{std::string("game_skipped ") + c.name +
                                                         (too_large ? " too_large" : " unreadable")}));
    EXPECT_TRUE(source.member.empty());
    EXPECT_TRUE(source.first_chunk.empty());
  }
}

// A GBA cartridge holds 32 MiB: a game longer than that can never go into a menu ROM.
constexpr std::uint64_t kCartridge = 33554432;

// An iNES header and zero bytes, length bytes in all: deflated, 1000 times smaller.
Bytes zero_image(std::uint64_t length) {
  Bytes image = ines_header();
  image.resize(static_cast<std::size_t>(length), 0);
  return image;
}

TEST_F(RomSourceTest, GamesLongerThanACartridgeAreSkippedBeforeTheyAreRead) {
  const Bytes small = fixtures::make_ines(0, 1, 0, 4);
  const Bytes past_cartridge = zero_image(kCartridge + 1000);
  const std::string too_large = " is too large for a menu ROM, skipping\r\n";
  struct Case {
    const char* name;
    Bytes zip;                 // the archive, or empty for a loose file
    std::uint64_t loose = 0;   // the loose file's length, made sparse
    std::uint64_t opened = 0;  // the image length when the game opens, 0 when it is skipped
    std::string message;
  } cases[] = {
      {"claims 2^63.zip", fixtures::zip_with_claim("a.nes", small, std::uint64_t{1} << 63), 0, 0,
       "claims 2^63.zip" + too_large},
      {"claims 2^64 - 65536.zip", fixtures::zip_with_claim("a.nes", small, ~std::uint64_t{0} - 65535), 0, 0,
       "claims 2^64 - 65536.zip" + too_large},
      {"claims 32 MiB + 1.zip", fixtures::zip_with_claim("a.nes", small, kCartridge + 1), 0, 0,
       "claims 32 MiB + 1.zip" + too_large},
      {"claims 4 GiB, inflates past 32 MiB.zip", fixtures::zip_with_claim("a.nes", past_cartridge, 0xFFFFFFF0u, true),
       0, 0, "claims 4 GiB, inflates past 32 MiB.zip" + too_large},
      // Inflating stops where the directory says the member ends; the data then fails its CRC check.
      {"claims 4 KiB, inflates past 32 MiB.zip", fixtures::zip_with_claim("a.nes", past_cartridge, 4096, true), 0, 0,
       "Unable to read claims 4 KiB, inflates past 32 MiB.zip, skipping\r\n"},
      {"exactly 32 MiB.zip", fixtures::zip_with_claim("a.nes", zero_image(kCartridge), kCartridge, true), 0,
       kCartridge, ""},
      {"32 MiB + 1.nes", {}, kCartridge + 1, 0, "32 MiB + 1.nes" + too_large},
      {"1 TiB.nes", {}, std::uint64_t{1} << 40, 0, "1 TiB.nes" + too_large},
      {"exactly 32 MiB.nes", {}, kCartridge, kCartridge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_log();
    if (c.zip.empty()) {
      fixtures::write_file(dir.file(c.name), ines_header());
      ASSERT_EQ(::truncate(dir.file(c.name).c_str(), static_cast<off_t>(c.loose)), 0);
    } else {
      fixtures::write_file(dir.file(c.name), c.zip);
    }
    RomSource source;
    const SourceResult result = open_source(rompath, c.name, source, reporter);
    EXPECT_EQ(log_text(), c.message);
    if (c.opened != 0) {
      ASSERT_EQ(result, SourceResult::Opened);
      EXPECT_EQ(source.length, c.opened);
      EXPECT_EQ(source.size, c.opened);
      EXPECT_EQ(source.crc, crc32_after_header(zero_image(c.opened).data(), c.opened));
    } else {
      EXPECT_EQ(result, SourceResult::Skipped);
      EXPECT_TRUE(source.member.empty());
      EXPECT_EQ(source.file, nullptr);
    }
    close_source(source);
    std::remove(dir.file(c.name).c_str());
  }
}

TEST_F(RomSourceTest, ArchiveTheSystemRefusesToOpenIsSkippedWithOneMessage) {
  // As root the permissions would not hold: the reading is done by user 65534, who may enter the folder and read
  // open.zip, but not locked.zip.
  const Bytes image = fixtures::make_ines(0, 1, 0, 6);
  fixtures::make_zip(dir.file("locked.zip"), {{"game.nes", image}});
  fixtures::make_zip(dir.file("open.zip"), {{"game.nes", image}});
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.file("locked.zip").c_str(), 0), 0);
  const std::string seen = fixtures::run_unprivileged([&] {
    std::string text;
    clear_log();
    RomSource source;
    text += open_source(rompath, "locked.zip", source, reporter) == SourceResult::Skipped ? "locked skipped\n" : "locked opened\n";
    text += open_source(rompath, "open.zip", source, reporter) == SourceResult::Opened ? "open opened\n" : "open skipped\n";
    close_source(source);
    std::uint64_t size = 0;
    text += archive_first_member_size(dir.file("locked.zip"), size) ? "locked listed\n" : "locked not listed\n";
    text += game_length(rompath, "locked.zip", size, reporter) ? "locked counted\n" : "locked not counted\n";
    return text + log_text();
  });
  EXPECT_EQ(seen, "locked skipped\nopen opened\nlocked not listed\nlocked not counted\n"
                  "Unable to read locked.zip, skipping\r\nUnable to read locked.zip, skipping\r\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define TOLVMM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVMM_UNDER_ASAN 1
#endif
#endif

TEST_F(RomSourceTest, BogusSizeClaimReservesNoMemoryTheDataDoesNotBackUp) {
#ifdef TOLVMM_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's allocator does not survive an address-space limit";
#else
  const Bytes image = fixtures::make_ines(0, 2, 1, 21);
  fixtures::write_file(dir.file("claims4g.zip"), fixtures::zip_with_claim("a_game.nes", image, 0xFFFFFFF0u));
  // With 1 GiB of address space, reserving the claimed 4 GiB would fail and be told as lack of memory.
  const fixtures::ChildResult child = open_in_child(rompath, "claims4g.zip", rlim_t{1} << 30);
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, as_status(SourceResult::Skipped));
  EXPECT_EQ(child.log, "claims4g.zip is too large for a menu ROM, skipping\r\n");
#endif
}

// Kilobytes of this process's memory, from /proc/self/status: "VmRSS" now, "VmHWM" at its highest.
long status_kib(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kib = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') kib = std::atol(line + length + 1);
  std::fclose(f);
  return kib;
}

// A deflated member whose claim (the whole cartridge) its data cannot back: the buffer made for the claim is never
// cleared, so only the bytes that inflate really writes take memory.
TEST_F(RomSourceTest, ClaimWithinTheCartridgeTakesOnlyTheMemoryItsDataFills) {
  if (status_kib("VmHWM") < 0) GTEST_SKIP() << "no /proc/self/status";
  fixtures::write_file(dir.file("claims32m.zip"),
                       fixtures::zip_with_claim("a_game.nes", fixtures::make_bytes(40000, 3), kCartridge, true));
  const fixtures::ChildResult child = fixtures::run_in_child([&](fixtures::RecordingReporter& child_reporter) {
    const long before = status_kib("VmRSS");
    RomSource source;
    const SourceResult result = open_source(rompath, "claims32m.zip", source, child_reporter);
    close_source(source);
    const long grown = status_kib("VmHWM") - before;
    return result == SourceResult::Skipped && grown < 8 * 1024 ? 0 : 1;
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0) << "skipped, with less than 8 MiB more memory at the peak";
  EXPECT_EQ(child.log, "Unable to read claims32m.zip, skipping\r\n");
}

TEST_F(RomSourceTest, LooseFileThatCannotBeOpenedIsFatal) {
  RomSource source;
  EXPECT_EQ(open_source(rompath, "Missing.nes", source, reporter), SourceResult::Fatal);
  EXPECT_EQ(log_text(), "Error opening Missing.nes file, exiting\r\n");
  EXPECT_EQ(source.file, nullptr);
}

TEST_F(RomSourceTest, LooseFileThatCannotBeReadIsSkippedWithOneMessage) {
  // A folder opens for reading here, and every read of it fails.
  fixtures::make_dir(dir.file("folder.nes"));
  RomSource source;
  EXPECT_EQ(open_source(rompath, "folder.nes", source, reporter), SourceResult::Skipped);
  EXPECT_EQ(log_text(), "Unable to read folder.nes, skipping\r\n");
  EXPECT_EQ(source.file, nullptr);
}

TEST_F(RomSourceTest, NameThatIsNoLongerARegularFileIsSkippedWithoutBlocking) {
  // The folder scan passes over FIFOs and devices, but a name it took as a file can be one by the time it is opened.
  ASSERT_EQ(::mkfifo(dir.file("fifo.nes").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(dir.file("fifo.nes").c_str(), dir.file("fifolink.nes").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.nes").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.file("null.nes").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo.zip").c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::string log;
  } cases[] = {
      {"fifo.nes", "Unable to read fifo.nes, skipping\r\n"},
      {"fifolink.nes", "Unable to read fifolink.nes, skipping\r\n"},
      {"zero.nes", "Unable to read zero.nes, skipping\r\n"},
      {"null.nes", "Unable to read null.nes, skipping\r\n"},
      // As an archive the system refuses to open.
      {"fifo.zip", "Unable to read fifo.zip, skipping\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ChildResult child = open_in_child(rompath, c.name);
    EXPECT_FALSE(child.hung) << "opening blocked";
    EXPECT_EQ(child.status, as_status(SourceResult::Skipped));
    EXPECT_EQ(child.log, c.log);
  }
}

TEST_F(RomSourceTest, LooseImageIsServedAsLongAsItWasWhenOpened) {
  const Bytes image = fixtures::make_ines(0, 1, 0, 8, 1);
  fixtures::write_file(dir.file("grows.nes"), image);
  RomSource source;
  ASSERT_EQ(open_source(rompath, "grows.nes", source, reporter), SourceResult::Opened);
  fixtures::write_file(dir.file("grows.nes"), concat(image, Bytes(9000, 0xEE)));
  EXPECT_EQ(drain(source), image);
  close_source(source);
}

TEST_F(RomSourceTest, ReopeningASourceClosesWhatItHeld) {
  fixtures::write_file(dir.file("one.nes"), fixtures::make_ines(0, 1, 0, 1));
  fixtures::write_file(dir.file("two.nes"), fixtures::make_ines(0, 1, 0, 2));
  RomSource source;
  ASSERT_EQ(open_source(rompath, "one.nes", source, reporter), SourceResult::Opened);
  ASSERT_EQ(open_source(rompath, "two.nes", source, reporter), SourceResult::Opened);
  // A loose game is read whole when it is opened: it holds no file open.
  EXPECT_EQ(fixtures::open_descriptor_count(), fds_before);
  close_source(source);
  close_source(source);
}

}  // namespace

namespace {

void put_u16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  put_u16(b, at, v & 0xFFFF);
  put_u16(b, at + 2, v >> 16);
}

std::uint32_t get_u32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// What one opening gave: its result, the log and events, and the image.
struct Opening {
  SourceResult result;
  std::string log;
  std::vector<std::string> events;
  Bytes image;
  std::uint32_t crc;
  bool operator==(const Opening&) const = default;
};

}  // namespace

// The archive's first member is read straight from its file where its directory and local header leave no doubt, by
// minizip elsewhere: whichever reads it, every archive gives the same result, log, events and image as minizip gives.
TEST_F(RomSourceTest, ArchivesReadWithoutMinizipReadAsMinizipReadsThem) {
  Bytes image = fixtures::make_ines(1, 2, 1, 77);
  for (std::size_t i = image.size() / 2; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i % 5);
  const std::string name = "g.nes";  // the local header is 30 bytes and the name; the data follow
  const std::size_t local_name = 30;
  const auto deflated = [&] { return fixtures::zip_bytes({{name, image, true, image.size()}}); };
  const auto stored = [&] { return fixtures::zip_bytes({{name, image, false, image.size()}}); };
  // The directory entry of a one-member archive: after the data, the end record says where.
  const auto entry_at = [](const Bytes& z) { return static_cast<std::size_t>(get_u32(z, z.size() - 22 + 16)); };
  struct Case {
    const char* label;
    std::function<Bytes()> make;
    const char* command = nullptr;  // written by a tool instead, from g.nes and other.bin
    bool located = false;           // read without minizip
  };
  const std::vector<Case> cases = {
      {"deflated", deflated, nullptr, true},
      {"stored", stored, nullptr, true},
      {"empty member", [&] { return fixtures::zip_bytes({{name, {}, false, 0}}); }, nullptr, true},
      {"two members", [&] { return fixtures::zip_bytes({{name, image, true, image.size()}, {"b", Bytes(9000, 3), true, 9000}}); }, nullptr, true},
      {"bytes before the archive", [&] { return concat(Bytes(1000, 'x'), deflated()); }, nullptr, true},
      {"local signature damaged", [&] { Bytes z = deflated(); z[0] = 'Q'; return z; }},
      {"local method differs", [&] { Bytes z = deflated(); put_u16(z, 8, 0); return z; }},
      {"local name length differs", [&] { Bytes z = deflated(); put_u16(z, 26, 4); return z; }},
      {"local CRC differs", [&] { Bytes z = deflated(); put_u32(z, 14, 1234); return z; }},
      {"local CRC differs, deferred to a data descriptor",
       [&] { Bytes z = deflated(); put_u32(z, 14, 1234); put_u16(z, 6, 8); return z; }, nullptr, true},
      {"local sizes differ", [&] { Bytes z = deflated(); put_u32(z, 18, 5); put_u32(z, 22, 7); return z; }},
      {"local sizes marked zip64", [&] { Bytes z = deflated(); put_u32(z, 18, 0xFFFFFFFF); return z; }},
      {"local extra field longer", [&] { Bytes z = deflated(); put_u16(z, 28, 40); return z; }, nullptr, true},
      {"local header past the end", [&] { Bytes z = deflated(); put_u32(z, entry_at(z) + 42, 0x7FFFFFF0); return z; }},
      {"bytes before the archive unaccounted",
       [&] { Bytes z = deflated(); put_u32(z, entry_at(z) + 42, 3); return z; }},
      {"compressed size past the end",
       [&] { Bytes z = deflated(); put_u32(z, entry_at(z) + 20, 1 << 30); put_u32(z, 18, 1 << 30); return z; }},
      {"compressed size into the directory",
       [&] { Bytes z = deflated(); const std::uint32_t c = get_u32(z, 18) + 40; put_u32(z, entry_at(z) + 20, c); put_u32(z, 18, c); return z; }, nullptr, true},
      {"stored member shorter than its claim",
       [&] { Bytes z = stored(); const std::uint32_t c = get_u32(z, 18) - 100; put_u32(z, entry_at(z) + 20, c); put_u32(z, 18, c); return z; }},
      {"deflated data damaged", [&] { Bytes z = deflated(); for (std::size_t i = 0; i < 64; ++i) z[local_name + name.size() + 40 + i] ^= 0x5A; return z; }, nullptr, true},
      {"stored data damaged", [&] { Bytes z = stored(); z[local_name + name.size() + 100] ^= 1; return z; }, nullptr, true},
      {"encrypted", [&] { Bytes z = deflated(); put_u16(z, entry_at(z) + 8, 1); put_u16(z, 6, 1); return z; }, nullptr, true},
      {"another method", [&] { Bytes z = deflated(); put_u16(z, entry_at(z) + 10, 12); put_u16(z, 8, 12); return z; }, nullptr, true},
      {"claim above a cartridge", [&] { return fixtures::zip_with_claim(name, image, std::uint64_t{40} << 20); }},
      {"claim beyond what the data inflate to", [&] { return fixtures::zip_with_claim(name, image, image.size() * 3, true); }, nullptr, true},
      {"Info-ZIP zip", nullptr, "zip -q -X out.zip g.nes other.bin", true},
      {"Info-ZIP zip, zip64", nullptr, "zip -q -X -fz out.zip g.nes other.bin"},
      {"Info-ZIP zip, data descriptors", nullptr, "cat g.nes | zip -q -X - - > out.zip"},
      {"7z zip format", nullptr, "7z a -tzip out.zip g.nes other.bin", true},
  };
  fixtures::write_file(dir.file(name), image);
  fixtures::write_file(dir.file("other.bin"), fixtures::make_bytes(5000, 4));
  const auto open_with = [&](bool by_minizip) {
    clear_log();
    RomSource source;
    const SourceResult result = by_minizip ? open_source_by_minizip(rompath, "out.zip", source, reporter)
                                           : open_source(rompath, "out.zip", source, reporter);
    Opening o{result, log_text(), reporter.events, result == SourceResult::Opened ? drain(source) : Bytes{},
              source.crc};
    close_source(source);
    return o;
  };
  std::size_t opened = 0;
  std::size_t skipped_with_a_word = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(dir.file("out.zip").c_str());
    if (c.command != nullptr) {
      sh(c.command);
    } else {
      fixtures::write_file(dir.file("out.zip"), c.make());
    }
    platform::ZipMember located;
    const bool was_located = platform::locate_first_member(dir.file("out.zip"), located);
    platform::close_member(located);
    EXPECT_EQ(was_located, c.located);
    const Opening by_minizip = open_with(true);
    const Opening direct = open_with(false);
    EXPECT_EQ(direct.result, by_minizip.result);
    EXPECT_EQ(direct.log, by_minizip.log);
    EXPECT_EQ(direct.events, by_minizip.events);
    EXPECT_TRUE(direct.image == by_minizip.image);
    EXPECT_EQ(direct.crc, by_minizip.crc);
    if (by_minizip.result == SourceResult::Opened) ++opened;
    if (!by_minizip.log.empty()) ++skipped_with_a_word;
  }
  // The table holds both kinds: archives that open, and archives skipped with a message.
  EXPECT_GE(opened, 8u);
  EXPECT_GE(skipped_with_a_word, 8u);
}
