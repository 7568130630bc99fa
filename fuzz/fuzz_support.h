// What the fuzz targets share: failing loudly, byte streams over the input, a scratch folder, open-file counting.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/reporter.h"

namespace fuzz {

// The runs under test report here; what they log is not kept, so memory stays flat over millions of inputs.
struct QuietReporter : tolvmm::Reporter {
  void report(const tolvmm::Event&) override {}
};

// A broken property is a finding: abort so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

// A read-only stream over a copy of bytes (fmemopen wants a writable buffer, the fuzzer's input is not). The copy
// must outlive the stream. Binary mode: a NUL byte is data like any other.
inline std::FILE* open_bytes(std::vector<char>& copy, const std::uint8_t* data, std::size_t size) {
  copy.assign(data, data + size);
  // Never a null buffer, even for an empty input.
  if (copy.empty()) copy.reserve(1);
  return ::fmemopen(copy.data(), size, "rb");
}

// A folder of this process only (the fuzzer may run several at once), removed when the process ends normally.
inline const std::string& scratch_dir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tolvmm-fuzz-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    static std::string removed_at_exit;
    removed_at_exit = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed_at_exit, ec);
    });
    return tmpl + "/";
  }();
  return dir;
}

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(std::fclose(f) == 0);
}

// The number of file descriptors the process holds, to see that an operation closed everything it opened.
inline int open_fd_count() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

inline std::uint32_t get_u32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace fuzz
