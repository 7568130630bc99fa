// Test fixtures: temporary folders, files, iNES images, archives and runs of the built tolvmm.
#include "support/fixtures.h"

#include <zlib.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/program_path.h"
#include "platform/utf16.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/path_rules.h"
#include "support/recording_reporter.h"

#ifndef _WIN32
// Gives the tests their folders, files, images and archives, and runs programs for them. Paths are
// UTF-8 strings that fs_path turns into what the file system takes, and a TempDir owns a fresh
// folder that is removed with it. Images and ZIP archives are put together as Bytes and stored by
// write_file. run_cli hands the tolvmm program to run_program, which collects the exit status and
// both output streams, while run_in_child and run_unprivileged run a function of the test itself
// in a forked process. Starting processes and make_zip have separate code for Windows.
extern char** environ;
#endif

namespace platform = tolvmm::platform;

namespace fixtures {
namespace fs = std::filesystem;

namespace {

// A UTF-8 name as the file system takes it; on Windows a narrow path would be read in the ANSI code page.
fs::path fs_path(const std::string& utf8) {
#ifdef _WIN32
  return fs::path(platform::to_utf16(utf8));
#else
  return fs::path(utf8);
#endif
}

// The other way: a name the file system gave, as UTF-8.
std::string utf8_name(const fs::path& name) {
  // u8string gives char8_t, which std::string does not take, so the bytes are copied over one by
  // one.
  const std::u8string u8 = name.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace

#ifdef _WIN32
TempDir::TempDir() {
  // TOLVMM_TEST_TEMP lets a run under Wine put its folders outside the Wine prefix, at Z:\tmp\... .
  fs::path base;
  if (const wchar_t* chosen = ::_wgetenv(L"TOLVMM_TEST_TEMP"); chosen != nullptr && *chosen != L'\0') {
    base = chosen;
  } else {
    base = fs::temp_directory_path();
  }
  LARGE_INTEGER now{};
  // The name is a guess from the clock, the process and the attempt; creating the folder is what
  // settles whether it was free.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    ::QueryPerformanceCounter(&now);
    const unsigned long long x = static_cast<unsigned long long>(now.QuadPart) * 2654435761ull +
                                 ::GetCurrentProcessId() * 40503ull + attempt;
    const fs::path candidate = base / ("tolvmm-test-" + std::to_string(x % 1000000007ull));
    std::error_code ec;
    // True just when this call made the folder, so two test processes that draw the same name
    // cannot both take it.
    if (fs::create_directory(candidate, ec)) {
      path_ = platform::to_utf8(candidate.native());
      return;
    }
    // False without an error means that the name is taken, and the next attempt draws another. A
    // real error would come back each time, so it ends the search.
    if (ec) throw std::runtime_error("cannot make a folder in " + platform::to_utf8(base.native()));
  }
  throw std::runtime_error("no fresh temporary folder");
}
#else
TempDir::TempDir() {
  // mkdtemp writes the chosen letters over the X's in place, hence a string of our own. It picks
  // the name and makes the folder in one step.
  std::string tmpl = (fs::temp_directory_path() / "tolvmm-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}
#endif

TempDir::~TempDir() {
  // The error_code form keeps a file that cannot be removed from throwing out of the destructor,
  // which would end the test program.
  std::error_code ec;
  fs::remove_all(fs_path(path_), ec);
}

// Joins the name on without creating anything.
std::string TempDir::file(const std::string& name) const { return path_ + platform::kPathSeparator + name; }

void write_file(const std::string& path, const Bytes& bytes) {
  // Binary, so that Windows does not turn "\n" into "\r\n": the bytes on disk are those given.
  std::ofstream out(fs_path(path), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

Bytes read_file(const std::string& path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  // A file that cannot be opened reads as empty; file_exists tells the two apart.
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
  const Bytes b = read_file(path);
  return std::string(b.begin(), b.end());
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // The link itself is looked at, not its target, so a dangling symbolic link counts as existing.
  return fs::exists(fs::symlink_status(fs_path(path), ec));
}

// Missing parents are made too, and a folder that is already there is no error.
void make_dir(const std::string& path) { fs::create_directories(fs_path(path)); }

std::vector<std::string> list_names(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be read gives an empty list instead of an exception.
  std::error_code ec;
  for (fs::directory_iterator it(fs_path(folder), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(utf8_name(it->path().filename()));
  // The file system returns names in no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t open_descriptor_count() {
#ifdef _WIN32
  // Constant, so a comparison of the count before and after some work holds trivially here.
  return 0;
#else
  // The descriptor that reads this very folder is in the count, so compare two counts instead of
  // relying on one.
  return list_names("/proc/self/fd").size();
#endif
}

Bytes make_bytes(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  // The multiplier is odd, so two different seeds never start from the same state. The arithmetic
  // wraps at 32 bits.
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    // A xorshift step, of which each byte takes the low 8 bits. The same seed gives the same bytes
    // on any system, and a longer run begins with the shorter one.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return bytes;
}

Bytes make_ines(int mapper, int prg_banks, int chr_banks, std::uint32_t seed, std::size_t extra) {
  // The mapper number is split over bytes 6 and 7, its low four bits in the upper half of byte 6.
  // Mapper 69 (0x45) gives 0x50 and 0x40.
  Bytes image = {'N', 'E', 'S', 0x1A, static_cast<unsigned char>(prg_banks), static_cast<unsigned char>(chr_banks),
                 static_cast<unsigned char>((mapper & 0x0F) << 4), static_cast<unsigned char>(mapper & 0xF0)};
  image.resize(16, 0);
  // Two PRG banks and one CHR bank make 32768 + 8192 = 40960 bytes, 40976 with the header. The
  // bytes of extra come on top and are not declared in the header.
  const Bytes body = make_bytes(static_cast<std::size_t>(prg_banks) * 16384 + static_cast<std::size_t>(chr_banks) * 8192 + extra, seed);
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

void append_aligned(Bytes& out, const Bytes& data) {
  out.insert(out.end(), data.begin(), data.end());
  // Pads out as a whole, not data alone: 5 bytes in all become 8, and 8 stay 8.
  out.resize((out.size() + 3) / 4 * 4, 0);
}

void append_entry_header(Bytes& out, const std::string& title, std::uint32_t size, std::int32_t var1,
                         std::int32_t var2) {
  // At most 29 bytes of the title are kept, so the 32-byte field ends in at least three zeros.
  Bytes field(32, 0);
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 29), field.begin());
  out.insert(out.end(), field.begin(), field.end());
  // Four little-endian words, the last one zero, bring the header to 48 bytes.
  for (const std::uint32_t v : {size, static_cast<std::uint32_t>(var1), static_cast<std::uint32_t>(var2), 0u})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void append_entry(Bytes& rom, const std::string& title, const Bytes& image, std::int32_t var1, std::int32_t var2) {
  // The header gives the padded size: an image of 40977 bytes is listed as 40980. As the header's
  // 48 bytes keep the alignment, a rom that comes in at a multiple of 4 then grows by exactly that
  // much.
  append_entry_header(rom, title, static_cast<std::uint32_t>((image.size() + 3) / 4 * 4), var1, var2);
  append_aligned(rom, image);
}

std::string crc_hex_after_header(const Bytes& image) {
  // An image of 16 bytes or fewer has nothing after its header and gives "00000000", the CRC of no
  // data.
  uLong c = ::crc32(0L, Z_NULL, 0);
  if (image.size() > 16) c = ::crc32(c, image.data() + 16, static_cast<uInt>(image.size() - 16));
  // Eight digits and the closing null.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(c));
  return hex;
}

void put16(Bytes& b, unsigned v) {
  // Low byte first, and bits above the 16th are dropped: 70000 is written as 4464.
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
  // The low half goes first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" signature as it
  // stands in a file.
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

void put64(Bytes& b, std::uint64_t v) {
  put32(b, static_cast<std::uint32_t>(v));
  put32(b, static_cast<std::uint32_t>(v >> 32));
}

namespace {

// Packs data in one call, with all the input given and room for the longest result, so no loop
// over partial output is needed.
Bytes deflate_raw(const Bytes& data) {
  z_stream z{};
  // With -15 zlib leaves out its own header and trailer; a ZIP reader expects the bare stream and
  // finds the CRC in the ZIP headers.
  if (::deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  Bytes packed(::deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<unsigned char*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int rc = ::deflate(&z, Z_FINISH);
  // Cuts the worst-case buffer down to what was written; the count lives in z.
  packed.resize(z.total_out);
  ::deflateEnd(&z);
  // Checked after deflateEnd, so that zlib's state is freed on failure too.
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return packed;
}

}  // namespace

#ifdef _WIN32
int run_shell(const std::string& command, std::string* out) {
  // Opened as binary, so the carriage returns a Windows program writes stay in the text.
  FILE* p = ::_wpopen(platform::to_utf16(command).c_str(), L"rb");
  if (p == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  // Closed after the output has been read to its end: a command that fills the pipe would
  // otherwise wait for a reader while we wait for it.
  const int status = ::_pclose(p);
  if (out) *out = text;
  return status;
}

namespace {

// One argument as the C runtime's parser of a command line reads it back: quoted, with its quotes and the
// backslashes before them escaped.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are doubled just where a quote follows, plus one for the quote itself: one
    // backslash and a quote become three backslashes and a quote. Before other characters they
    // stay as they are.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Backslashes at the end stand before the closing quote and are doubled, or the last one would
  // escape it and the argument would run on into the next.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A file that collects one of the program's output streams: the program writes through the inherited handle, and the
// test reads it back once the program has ended. (No pipes: Wine hands a program's handles on to its own long-lived
// helper processes when it starts them, and a pipe's end then stays open after the program has ended.)
HANDLE capture_file(SECURITY_ATTRIBUTES& inherit) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // With 0 as its number GetTempFileNameW also creates the file, which reserves the name until it
  // is opened below.
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"tcl", 0, name) == 0)
    throw std::runtime_error("no temporary file for the program's output");
  // The file goes away when its last handle is closed, so nobody has to delete it.
  HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a file for the program's output");
  return h;
}

std::string read_capture(HANDLE h) {
  // The program wrote through the same file object and left its position at the end, so it is
  // first set back to the start. The handle is closed afterwards, which means a capture can be
  // read once.
  std::string text;
  ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  ::CloseHandle(h);
  return text;
}

}  // namespace

CliResult run_cli(const std::vector<std::string>& args) {
  // tolvmm.exe is built beside the test programs; the build's own path for it is a path of the build machine.
  return run_program(platform::directory_of(platform::program_path()) + "tolvmm.exe", args);
}

CliResult run_program(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line;
  append_quoted(line, platform::to_utf16(program));
  for (const std::string& a : args) {
    line += L' ';
    append_quoted(line, platform::to_utf16(a));
  }

  // TRUE marks the handles made with it as inheritable; CreateProcessW must also be told to pass
  // them on.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out = capture_file(inherit);
  HANDLE err = capture_file(inherit);
  HANDLE null_in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets line's own buffer.
  const BOOL started = ::CreateProcessW(platform::to_utf16(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  if (null_in != INVALID_HANDLE_VALUE) ::CloseHandle(null_in);
  if (!started) {
    ::CloseHandle(out);
    ::CloseHandle(err);
    throw std::runtime_error("cannot start " + program);
  }
  CliResult result;
  // No run of tolvmm in these tests takes a minute; one that does has hung, and fails the test instead.
  if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    // After a timeout this is skipped, and status keeps the value CliResult starts with.
    if (::GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
  } else {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Read once the process has ended, when the files hold all of its own output.
  result.out = read_capture(out);
  result.err = read_capture(err);
  return result;
}

// No Python under Windows: the archive is put together here, in the plain layout zipfile writes.
void make_zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& members,
              const std::string& method) {
  std::vector<ZipMember> zip_members;
  // Each member claims its real size, so the headers agree with the data.
  for (const auto& [name, bytes] : members) zip_members.push_back({name, bytes, method != "stored", bytes.size()});
  write_file(archive, zip_bytes(zip_members));
}

#else
int run_shell(const std::string& command, std::string* out) {
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = ::pclose(p);
  if (out) *out = text;
  // The command's own exit code, with 127 from the shell for a command it cannot find; -1 stands
  // for a shell that a signal ended or that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// The user and group that own nothing.
constexpr uid_t kNobody = 65534;

// Reads until the last write end of the pipe is closed or a read fails. The caller must first
// close its own write end, or this would wait forever.
void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<size_t>(n));
}

}  // namespace

CliResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentChanges& changes) {
  std::vector<std::string> env_store;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Variables named in changes are left out here, whether they are to be replaced or removed;
    // those with a value are added again below.
    if (changes.count(entry.substr(0, entry.find('='))) == 0) env_store.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env_store.push_back(name + "=" + *value);
  // These pointers lead into env_store's strings, so env_store must stay unchanged until the
  // program is started.
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order they are added: the pipes' write ends become its
  // standard output and error, then it drops the read ends.
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  // A program that reads its input meets the end of file at once instead of waiting on the
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> argv_store;
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // argv[0] is used as a path, without a search of PATH. The error comes back as the result, not
  // in errno.
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  // The parent's write ends are closed next, since drain sees the end of a stream only once no
  // write end is left open.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  CliResult result;
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    throw std::runtime_error("cannot start " + program);
  }
  // Both streams are read at the same time: read one after the other, a program that filled the
  // second pipe would block while we still waited on the first. Each thread appends to its own
  // string, and the join comes before result is used.
  std::thread err_reader([&] { drain(err_pipe[0], result.err); });
  drain(out_pipe[0], result.out);
  err_reader.join();
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 stands for a program that a signal ended.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CliResult run_cli(const std::vector<std::string>& args) { return run_program(TOLVMM_CLI_PATH, args); }

namespace {

// Runs child in a process of its own; the text it fills in comes back through a pipe, and wait_status is what
// waitpid gave. False when no process could be started.
bool run_forked(const std::function<int(std::string&)>& child, std::string& text, int& wait_status) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    // The text is sent when child has returned, so a child killed midway sends none. It then
    // leaves by _exit, which skips exit handlers and does not flush stdio buffers copied from the
    // parent, whose contents would appear twice.
    std::string out;
    const int status = child(out);
    (void)!::write(pipe_fds[1], out.data(), out.size());
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    return false;
  }
  // Drained before waitpid: a child with more text than the pipe holds cannot end until someone
  // reads it.
  drain(pipe_fds[0], text);
  ::close(pipe_fds[0]);
  ::waitpid(pid, &wait_status, 0);
  return true;
}

}  // namespace

ChildResult run_in_child(const std::function<int(RecordingReporter& reporter)>& body, unsigned seconds) {
  ChildResult result;
  int status = 0;
  // The alarm set in the child is never caught here, so unless body changes that, SIGALRM ends a
  // child that runs longer than seconds. Body works on a copy of the test's memory: the log and
  // the exit status come back, changes to captured variables do not.
  const bool ran = run_forked(
      [&](std::string& out) {
        ::alarm(seconds);
        RecordingReporter reporter;
        const int code = body(reporter);
        out = reporter.log;
        return code;
      },
      result.log, status);
  if (!ran) return result;
  result.exited = WIFEXITED(status);
  // An exit status has 8 bits, so a body that returns 256 shows as 0.
  if (result.exited) result.status = WEXITSTATUS(status);
  // Tells a hang from a crash: a child ended by SIGSEGV has neither exited nor hung.
  result.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  return result;
}

std::string run_unprivileged(const std::function<std::string()>& task) {
  std::string text;
  int status = 0;
  const bool ran = run_forked(
      [&](std::string& out) {
        // Groups go first and the user last, because a process that has given up root may no
        // longer change its groups. A test that does not run as root keeps its user. The change
        // cannot be undone, hence the child process.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
          out = "cannot become user 65534";
          return 1;
        }
        out = task();
        return 0;
      },
      text, status);
  if (!ran) throw std::runtime_error("cannot start a child process");
  // On a failed change of user, text holds the reason given above.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child failed: " + text);
  return text;
}

void make_zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& members,
              const std::string& method) {
  // Holds the script and the members' files, and is removed on return or on an exception, after
  // python3 has ended.
  TempDir staging;
  std::ostringstream script;
  script << "import sys, zipfile\n"
         << "m = zipfile.ZIP_STORED if sys.argv[2] == 'stored' else zipfile.ZIP_DEFLATED\n"
         << "with zipfile.ZipFile(sys.argv[1], 'w', m) as z:\n"
         << "    for i in range(3, len(sys.argv), 2):\n"
         << "        z.write(sys.argv[i + 1], sys.argv[i])\n";
  write_text(staging.file("make.py"), script.str());
  std::string command = "python3 " + shell_word(staging.file("make.py")) + " " + shell_word(archive) + " " + method;
  int i = 0;
  // Each member adds a pair to the command, its name in the archive and the file with its bytes;
  // the script steps through them by two from argv[3].
  for (const auto& [name, bytes] : members) {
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
    // The CRC covers the unpacked data, so a false claim of size leaves it true.
    const auto crc = static_cast<std::uint32_t>(::crc32(0L, m.data.data(), static_cast<uInt>(m.data.size())));
    const bool ascii =
        std::all_of(m.name.begin(), m.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // A size of exactly 0xFFFFFFFF counts as zip64 too, since that value in the 32-bit field means
    // "see the extra field".
    const bool zip64 = m.claimed_size >= 0xFFFFFFFFu;
    const std::uint32_t usize = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m.claimed_size);
    Bytes extra;
    if (zip64) {
      // Field 0x0001 with 8 bytes of data: the uncompressed size alone, as the packed size and the
      // offset stay in their 32-bit fields.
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
    // Where this member's local header will start, noted before anything of it is written.
    const auto offset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x04034b50);
    common(zip, 20, 0);
    zip.insert(zip.end(), m.name.begin(), m.name.end());
    zip.insert(zip.end(), packed.begin(), packed.end());

    // Version 4.5 of the format is the one that brought zip64; 2.0 is enough for deflate.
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
  // One stored member "a" of 3 bytes takes 30 + 1 + 3 = 34 bytes, so its directory starts at 34.
  // The directory is 46 + 1 = 47 bytes long, and the 22-byte end record brings the archive to 103.
  const auto directory_offset = static_cast<std::uint32_t>(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  put32(zip, 0x06054b50);
  put16(zip, 0);  // this disk
  put16(zip, 0);  // the directory's disk
  // The entries on this disk and the entries in all, equal in an archive of one disk.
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

std::string shell_word(const std::string& text) {
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so a quote in the text closes the word, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'. An empty text gives '', still a word
  // of its own.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Expects bare line feeds: a text that already has "\r\n" would come out with "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace fixtures
