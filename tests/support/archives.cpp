// Test fixtures: ZIP archives, by Python's zipfile or, on Windows, field by field in the same layout.
#include "support/archives.h"

#include <zlib.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "support/folders.h"
#include "support/processes.h"

namespace fixtures {

namespace {

// Builds ZIP archives for the tests, in memory or on disk. zip_bytes writes each member's local
// header and data while it gathers the matching directory entries in a second buffer, then appends
// that buffer and the end record; deflate_raw supplies the packed data. make_zip puts given
// members into an archive file, through zip_bytes on Windows and through a generated Python script
// elsewhere. write_mixed_games fills a folder with loose and zipped images, the zipped ones made
// by zip_with_claim.
Bytes deflate_raw(const Bytes& data) {
  z_stream z{};
  // Negative window bits ask zlib for a bare deflate stream, without its own header and checksum,
  // which is what ZIP method 8 holds.
  if (::deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // Room for the worst case, so that the single Z_FINISH call below can take all the input and end
  // the stream.
  Bytes packed(::deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<unsigned char*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int rc = ::deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  ::deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return packed;
}

}  // namespace

#ifdef _WIN32
// No Python under Windows: the archive is put together here, in the plain layout zipfile writes.
void make_zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& members,
              const std::string& method) {
  std::vector<ZipMember> zip_members;
  // The claim is the true size here, and any method but "stored" deflates.
  for (const auto& [name, bytes] : members) zip_members.push_back({name, bytes, method != "stored", bytes.size()});
  write_file(archive, zip_bytes(zip_members));
}
#else
void make_zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& members,
              const std::string& method) {
  TempDir staging;
  std::ostringstream script;
  script << "import sys, zipfile\n"
         << "m = zipfile.ZIP_STORED if sys.argv[2] == 'stored' else zipfile.ZIP_DEFLATED\n"
         << "with zipfile.ZipFile(sys.argv[1], 'w', m) as z:\n"
         << "    for i in range(3, len(sys.argv), 2):\n"
         << "        z.write(sys.argv[i + 1], sys.argv[i])\n";
  write_text(staging.file("make.py"), script.str());
  // The script finds the archive in argv[1], the method in argv[2] and, from argv[3] on, pairs of
  // member name and staged file.
  std::string command = "python3 " + shell_word(staging.file("make.py")) + " " + shell_word(archive) + " " + method;
  int i = 0;
  for (const auto& [name, bytes] : members) {
    // Staged under a number, so that a member's name need not be usable as a file name.
    const std::string staged = staging.file("m" + std::to_string(i++));
    write_file(staged, bytes);
    command += " " + shell_word(name) + " " + shell_word(staged);
  }
  if (run_shell(command) != 0) throw std::runtime_error("cannot make " + archive);
}
#endif

Bytes zip_bytes(const std::vector<ZipMember>& members) {
  Bytes zip, directory;
  for (const ZipMember& m : members) {
    const Bytes packed = m.deflated ? deflate_raw(m.data) : m.data;
    // Taken over the unpacked data, whatever size is claimed.
    const auto crc = static_cast<std::uint32_t>(::crc32(0L, m.data.data(), static_cast<uInt>(m.data.size())));
    const bool ascii =
        std::all_of(m.name.begin(), m.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // 0xFFFFFFFF is itself the marker that sends a reader to the extra field, so that size already
    // needs zip64, while 0xFFFFFFFE still fits.
    const bool zip64 = m.claimed_size >= 0xFFFFFFFFu;
    const std::uint32_t usize = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m.claimed_size);
    Bytes extra;
    if (zip64) {
      put16(extra, 0x0001);
      put16(extra, 8);
      put64(extra, m.claimed_size);
    }
    // From "version needed" to the extra field's length, alike in the local header and the directory but for those
    // two.
    auto common = [&](Bytes& b, unsigned version, std::size_t extra_length) {
      put16(b, version);
      put16(b, ascii ? 0 : 0x0800);  // bit 11: the name is UTF-8
      put16(b, m.deflated ? 8 : 0);
      put16(b, 0);       // 00:00:00
      put16(b, 0x0021);  // 1980-01-01
      put32(b, crc);
      put32(b, static_cast<std::uint32_t>(packed.size()));
      put32(b, usize);
      put16(b, static_cast<unsigned>(m.name.size()));
      put16(b, static_cast<unsigned>(extra_length));
    };
    // Read before the header is appended: the directory entry must point at the header's first
    // byte.
    const auto offset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x04034b50);
    common(zip, 20, 0);
    zip.insert(zip.end(), m.name.begin(), m.name.end());
    zip.insert(zip.end(), packed.begin(), packed.end());

    const unsigned version = zip64 ? 45 : 20;
    put32(directory, 0x02014b50);
    put16(directory, version);  // version made by
    common(directory, version, extra.size());
    put16(directory, 0);  // comment length
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory.insert(directory.end(), m.name.begin(), m.name.end());
    directory.insert(directory.end(), extra.begin(), extra.end());
  }
  // The directory starts where the members end, so this too is read before the append.
  const auto directory_offset = static_cast<std::uint32_t>(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  put32(zip, 0x06054b50);
  put16(zip, 0);  // this disk
  put16(zip, 0);  // the directory's disk
  put16(zip, static_cast<unsigned>(members.size()));
  put16(zip, static_cast<unsigned>(members.size()));
  put32(zip, static_cast<std::uint32_t>(directory.size()));
  put32(zip, directory_offset);
  put16(zip, 0);  // comment length
  return zip;
}

Bytes zip_with_claim(const std::string& name, const Bytes& data, std::uint64_t claim, bool deflated) {
  return zip_bytes({{name, data, deflated, claim}});
}

void write_mixed_games(const std::string& folder, int count, std::uint32_t seed,
                       const std::function<void(int, const std::string&, const Bytes&)>& each) {
  for (int i = 0; i < count; ++i) {
    // Game 7, for one, has mapper 2, 1 + 49 % 9 = 5 PRG banks and 1 CHR bank, 90128 bytes with its
    // header, and is zipped deflated, as 7 % 3 is 1. Loose games are those without CHR banks.
    const Bytes image = make_ines(i % 5, 1 + (i * 7) % 9, i % 3, seed + static_cast<std::uint32_t>(i));
    char name[32];
    std::snprintf(name, sizeof name, "Game %02d", i);
    if (i % 3 == 0) {
      write_file(folder + "/" + name + ".nes", image);
    } else {
      // Written in process: a Python run per archive would take most of a test's time.
      write_file(folder + "/" + name + ".zip",
                 zip_with_claim(std::string(name) + ".nes", image, image.size(), i % 3 == 1));
    }
    // Called after the game's file has been handed to its writer, in index order.
    if (each) each(i, name, image);
  }
}

}  // namespace fixtures
