// Test fixtures: temporary folders, files written and read back, and texts.
#include "support/folders.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16.h"
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/path_rules.h"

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
  const std::u8string u8 = name.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace

#ifdef _WIN32
TempDir::TempDir() {
  // TOLVMM_TEST_TEMP lets a run under Wine put its folders outside the Wine prefix, at Z:\tmp\... .
  fs::path base;
  // An empty variable counts as unset, so the system's temporary folder is used then.
  if (const wchar_t* chosen = ::_wgetenv(L"TOLVMM_TEST_TEMP"); chosen != nullptr && *chosen != L'\0') {
    base = chosen;
  } else {
    base = fs::temp_directory_path();
  }
  LARGE_INTEGER now{};
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    ::QueryPerformanceCounter(&now);
    // The arithmetic is unsigned and may wrap. The counter and attempt change from one try to the
    // next, and the process id sets apart test programs running side by side.
    const unsigned long long x = static_cast<unsigned long long>(now.QuadPart) * 2654435761ull +
                                 ::GetCurrentProcessId() * 40503ull + attempt;
    const fs::path candidate = base / ("tolvmm-test-" + std::to_string(x % 1000000007ull));
    std::error_code ec;
    // When a folder of that name already exists, this returns false and leaves ec clear, so the
    // loop tries another name. A set ec is a real failure, such as a missing base, and ends the
    // search below.
    if (fs::create_directory(candidate, ec)) {
      path_ = platform::to_utf8(candidate.native());
      return;
    }
    if (ec) throw std::runtime_error("cannot make a folder in " + platform::to_utf8(base.native()));
  }
  throw std::runtime_error("no fresh temporary folder");
}
#else
TempDir::TempDir() {
  // mkdtemp overwrites the six X in place, so it needs a writable string, and it creates the
  // folder under the name it picked.
  std::string tmpl = (fs::temp_directory_path() / "tolvmm-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}
#endif

TempDir::~TempDir() {
  // With an error code, a folder that cannot be removed is left behind quietly; the throwing
  // overload would end the program from a destructor.
  std::error_code ec;
  fs::remove_all(fs_path(path_), ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + platform::kPathSeparator + name; }

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(fs_path(path), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

Bytes read_file(const std::string& path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  // A file that cannot be opened reads as empty, so a test that must tell a missing file from an
  // empty one needs file_exists.
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
  const Bytes b = read_file(path);
  return std::string(b.begin(), b.end());
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // The link itself is looked at, not its target: a dangling symbolic link exists here. A failed
  // lookup counts as not existing.
  return fs::exists(fs::symlink_status(fs_path(path), ec));
}

void make_dir(const std::string& path) { fs::create_directories(fs_path(path)); }

std::vector<std::string> list_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened sets ec and skips the loop; an error on the way ends it with
  // the names found so far.
  for (fs::directory_iterator it(fs_path(folder), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(utf8_name(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t open_descriptor_count() {
#ifdef _WIN32
  return 0;
#else
  // The listing itself holds a descriptor open on the folder and counts it too, so compare two
  // counts rather than rely on one.
  return list_names("/proc/self/fd").size();
#endif
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  // Moving on by one character finds overlaps: "aa" stands in "aaaa" 3 times.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A CR already there is kept, so text with CR LF ends would come out with CR CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace fixtures
