// Test fixtures: temporary folders, files, iNES images, archives and runs of the built tolvmm.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + the system's separator + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, const Bytes& bytes);

// Little-endian numbers appended to b, as archives hold them.
void put16(Bytes& b, unsigned v);
void put32(Bytes& b, std::uint32_t v);
void put64(Bytes& b, std::uint64_t v);
void write_text(const std::string& path, const std::string& text);
Bytes read_file(const std::string& path);
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);
void make_dir(const std::string& path);
// The names in a folder (without "." and ".."), sorted; empty when it cannot be listed.
std::vector<std::string> list_names(const std::string& folder);
// How many files this process has open (POSIX systems).
std::size_t open_descriptor_count();

// An iNES image: the 16-byte header (signature, PRG and CHR bank counts, mapper bits in bytes 6 and 7) and
// prg_banks * 16 KiB + chr_banks * 8 KiB of deterministic bytes drawn from seed. extra bytes are appended.
Bytes make_ines(int mapper, int prg_banks, int chr_banks, std::uint32_t seed, std::size_t extra = 0);
// Deterministic bytes of any length.
Bytes make_bytes(std::size_t size, std::uint32_t seed);

// The menu ROM as tests expect it, put together by hand and never by the writer:
// data followed by zero bytes up to a multiple of four;
void append_aligned(Bytes& out, const Bytes& data);
// a 48-byte entry header (title of at most 29 characters, size, var1, var2, a zero word), little-endian;
void append_entry_header(Bytes& out, const std::string& title, std::uint32_t size, std::int32_t var1,
                         std::int32_t var2);
// an entry header for the image, then the image aligned.
void append_entry(Bytes& rom, const std::string& title, const Bytes& image, std::int32_t var1 = 0,
                  std::int32_t var2 = 0);

// zlib's CRC-32 over everything after the first 16 bytes, as "%08x".
std::string crc_hex_after_header(const Bytes& image);

// Runs a command line through /bin/sh (cmd.exe on Windows); returns the exit status (-1 when it did not exit), stdout
// in out.
int run_shell(const std::string& command, std::string* out = nullptr);

// Runs the built tolvmm with the arguments (each one argument, no shell); collects stdout and stderr.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};
CliResult run_cli(const std::vector<std::string>& args);

#ifdef _WIN32
// Runs any program the same way.
CliResult run_program(const std::string& program, const std::vector<std::string>& args);
#else
// Variables to set in a child's environment over the test's own; a value of nullopt removes the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
// Runs any program the same way, with the environment changed.
CliResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentChanges& changes = {});
#endif

// Runs body in a child process of this one (POSIX systems), where limits and signals can be set without touching the
// test: body runs with a fresh reporter, its result is the child's exit status, and the log text the reporter holds
// at the end comes back. A child still running after seconds is ended by an alarm, so that a body that blocks fails the test
// instead of hanging it.
struct ChildResult {
  bool exited = false;  // ended by itself; status is then its exit status
  int status = -1;
  bool hung = false;  // ended by the alarm
  std::string log;
};
class RecordingReporter;
ChildResult run_in_child(const std::function<int(RecordingReporter& reporter)>& body, unsigned seconds = 60);

// Writes a ZIP archive holding the members in order, with Python's zipfile (method "stored" or "deflated"); on Windows,
// which has no Python, with a writer of the same layout.
void make_zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& members,
              const std::string& method = "deflated");

// An archive written field by field, in the plain layout of Python's zipfile (no data descriptors), so that a
// member's directory entry can claim any uncompressed size for its data, with the data's true CRC. A claim of
// 0xFFFFFFFF or more is given in a zip64 extra field of the directory, the 32-bit fields then holding 0xFFFFFFFF.
struct ZipMember {
  std::string name;  // UTF-8; flagged as such when it is not ASCII
  Bytes data;
  bool deflated = false;  // else stored
  std::uint64_t claimed_size = 0;
};
Bytes zip_bytes(const std::vector<ZipMember>& members);
// One member that claims claim bytes.
Bytes zip_with_claim(const std::string& name, const Bytes& data, std::uint64_t claim, bool deflated = false);

// Runs task in a child process that, when this one runs as root, first becomes user and group 65534, so that a
// file's permissions hold for it as it would for a user; returns what task returned (POSIX systems). What task
// uses must be open to others, its folders included.
std::string run_unprivileged(const std::function<std::string()>& task);

// text as one word of a POSIX shell's command line: in single quotes, each quote in it written '\''.
std::string shell_word(const std::string& text);

// LF line ends turned into CR LF, for expected log texts.
std::string crlf(const std::string& text);

}  // namespace fixtures
