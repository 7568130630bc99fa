// Inputs of the micro-benchmarks, made on the spot so that the benchmark needs no corpus.
#include "bench_fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

// Builds the benchmarks' input data without outside files. image_bytes is a pure function of size
// and seed, while scratch_dir and vars_list_path each do their work on the first call and keep the
// result in a function-local static. The list file is written inside the scratch folder, so asking
// for its path also creates that folder, which goes away with the list at exit. A folder or file
// that cannot be made ends the process with status 1.
std::vector<unsigned char> image_bytes(std::size_t size, std::uint32_t seed) {
  static constexpr unsigned char kCommon[8] = {0x00, 0x00, 0x00, 0xFF, 0x20, 0x4C, 0xA9, 0x85};
  std::vector<unsigned char> out(size);
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (unsigned char& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = (x & 0x300) != 0 ? kCommon[x & 7] : static_cast<unsigned char>(x >> 24);
  }
  return out;
}

namespace {

struct Scratch {
  std::string path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvmm-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path = pattern + "/";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& scratch_dir() {
  static Scratch scratch;
  return scratch.path;
}

// Multiplying by an odd constant modulo 2^32 and then XORing are both one-to-one, so different
// entries get different CRCs. Entry 0 gives 0xc5e69024.
std::uint32_t entry_crc(int i) { return static_cast<std::uint32_t>(i + 1) * 2654435761u ^ 0x5bd1e995u; }

const std::string& vars_list_path() {
  static const std::string path = [] {
    const std::string p = scratch_dir() + "TolvaneVarsList.txt";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f == nullptr) {
      std::perror(p.c_str());
      std::exit(1);
    }
    std::fputs("Tolvane variables list (benchmark)\r\ncrc|name|var1|var2\r\n\r\n- Sprite following Variables\r\n", f);
    static const char* const kWords[] = {"Super", "Crystal", "Dragon", "Quest", "Island", "Racer", "Knight", "Tower"};
    for (int i = 0; i < kListEntries; ++i) {
      // The three words are the base-8 digits of i and repeat after 512 entries; the number after
      // them keeps names distinct. Entry 75 is "Quest Crystal Crystal 75 (U) [!]" with variables 5
      // and 13.
      std::fprintf(f, "%08x|%s %s %s %d (U) [!]|%d|%d\r\n", entry_crc(i), kWords[i % 8], kWords[(i / 8) % 8],
                   kWords[(i / 64) % 8], i, i % 10, (i * 7) % 64);
    }
    if (std::fclose(f) != 0) {
      std::perror(p.c_str());
      std::exit(1);
    }
    return p;
  }();
  return path;
}

}  // namespace bench
