// tolvmm_limit: the least work an action of tolvmm needs on a ROM folder, the yardstick of the benchmark.
//
//   tolvmm_limit list DIR                      list the folder's games and sort their names
//   tolvmm_limit size DIR                      and take each game's size (file length, or the archive's directory)
//   tolvmm_limit read DIR                      and read every image (zip members inflated) and checksum it
//   tolvmm_limit make DIR EMULATOR SPLASH OUT [--fsync]
//                                              and write emulator, splash and every image once to OUT (and, with
//                                              --fsync, wait until OUT is on disk, as a durable writer must)
//   ... --jobs N                               the parallel floor of size, read and make: N workers read, inflate
//                                              and checksum the games, one thread writes them in name order
//
// It does what no builder can skip and nothing else: big reads, one inflate call per member, one CRC-32 pass per
// image (with the library tolvmm uses: libdeflate where the build has it, zlib otherwise), one write per chunk.
// Prints what it saw so that the work cannot be optimised away and can be compared.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#ifdef TOLVMM_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Lists a folder's games in name order, then measures, reads or copies them and prints a game
// count, a byte count and the XOR of the image checksums. Without --jobs, process handles one game
// from open to output. With it, run_parallel lets workers call prepare and keeps all output on the
// calling thread. Zip archives are followed from the end record to the first central entry, and
// from there to the local header and its data. Reading and making share one path, because an
// Output without a descriptor accepts writes and drops them.
constexpr std::size_t kReadStep = 1u << 20;
constexpr std::size_t kInesHeader = 16;
constexpr std::size_t kEntryHeader = 48;
constexpr std::uint32_t kEocdSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEocdSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 65535;

// A buffer that grows without clearing what it gets: the limit does no work that the data does not need.
class Bytes {
 public:
  // Growing replaces the block, so the old contents are lost; callers fill the buffer again after
  // each resize. Shrinking keeps the capacity, so a buffer reused over many games allocates only
  // when a larger one comes along.
  void resize(std::size_t n) {
    if (n > capacity_) {
      data_ = std::make_unique_for_overwrite<unsigned char[]>(n);
      capacity_ = n;
    }
    size_ = n;
  }
  unsigned char* data() { return data_.get(); }
  const unsigned char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<unsigned char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// XOR does not depend on order, so two runs over the same games can be compared however they were
// scheduled. Two identical images cancel each other out in crc_xor, but still count in games and
// bytes.
struct Totals {
  std::uint64_t games = 0;
  std::uint64_t bytes = 0;
  std::uint32_t crc_xor = 0;
};

std::uint32_t get_u16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
// Little-endian, byte by byte, so p needs no alignment. The casts come before the shifts because a
// byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void put_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Folds ASCII letters only, so matching and sort order do not depend on the locale.
unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// ext includes its dot and is compared with everything from the last dot on: "A.NES" matches
// ".nes", "a.nes.bak" does not.
bool ext_is(std::string_view name, std::string_view ext) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.size() - dot != ext.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (fold(static_cast<unsigned char>(name[dot + i])) != fold(static_cast<unsigned char>(ext[i]))) return false;
  }
  return true;
}

// Names that differ only in case compare as equal, so their order relative to each other is not
// fixed.
bool name_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
  });
}

struct Game {
  std::string name;
  bool zipped = false;
  std::uint64_t length = 0;  // file length, known when the listing had to stat the entry anyway
};

bool list_games(const std::string& dir, bool need_length, std::vector<Game>& games) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  const int fd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    const bool nes = ext_is(name, ".nes");
    if (!nes && !ext_is(name, ".zip")) continue;
    Game g{std::string(name), !nes, 0};
    // A stat is made only where the directory entry does not settle the matter: the type is
    // unknown, the entry is a link, or the caller wants the length of a loose game. Other entries
    // keep length 0.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK || (need_length && nes)) {
      struct stat st {};
      // Flag 0 follows links, so a link to a regular file counts as a game. An entry that cannot
      // be examined is left out and does not fail the listing.
      if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      g.length = static_cast<std::uint64_t>(st.st_size);
    } else if (e->d_type != DT_REG) {
      continue;
    }
    games.push_back(std::move(g));
  }
  ::closedir(d);
  std::sort(games.begin(), games.end(), [](const Game& a, const Game& b) { return name_less(a.name, b.name); });
  return true;
}

// pread takes explicit offsets and leaves the descriptor's position alone. Short reads are
// continued; reaching the end before size bytes is a failure.
bool read_whole(int fd, Bytes& into, std::size_t size) {
  into.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into.data() + got, size - got, static_cast<off_t>(got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// write may take only part of the data, so the loop goes on from where it stopped.
bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The first member as the archive's central directory describes it.
struct Member {
  std::uint32_t method = 0;
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  std::uint64_t local_offset = 0;
};

// tail holds the last bytes of the archive, ending at its end.
bool find_first_member(int fd, const unsigned char* tail, std::size_t tail_size, Member& m) {
  if (tail_size < kEocdSize) return false;
  // Searches backwards from the last place where a whole record fits. The test runs before the
  // decrement, so offset 0 is included: with a tail of exactly 22 bytes, at starts at 1 and the
  // body sees 0.
  for (std::size_t at = tail_size - kEocdSize + 1; at-- > 0;) {
    if (get_u32(tail + at) != kEocdSignature) continue;
    const std::uint64_t cd = get_u32(tail + at + 16);
    unsigned char c[kCentralSize];
    if (::pread(fd, c, sizeof c, static_cast<off_t>(cd)) != static_cast<ssize_t>(sizeof c)) return false;
    if (get_u32(c) != kCentralSignature) return false;
    m.method = get_u16(c + 10);
    m.compressed = get_u32(c + 20);
    m.uncompressed = get_u32(c + 24);
    m.local_offset = get_u32(c + 42);
    return true;
  }
  return false;
}

bool tail_of(int fd, std::uint64_t length, std::size_t want, Bytes& buffer) {
  // A file shorter than the wanted tail is taken whole: length 300 and want 1024 read 300 bytes
  // from offset 0.
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, want));
  buffer.resize(size);
  return ::pread(fd, buffer.data(), size, static_cast<off_t>(length - size)) == static_cast<ssize_t>(size);
}

// Most archives carry no comment, so their directory end lies in the last kilobyte; the rest need a longer look.
bool first_member_from_directory(int fd, std::uint64_t length, Bytes& buffer, Member& m) {
  constexpr std::size_t kFirstLook = 1024;
  if (tail_of(fd, length, kFirstLook, buffer) && find_first_member(fd, buffer.data(), buffer.size(), m)) return true;
  // A file of up to 1,024 bytes was already searched whole, so a second look is made only for
  // longer ones. It covers 65,557 bytes, the end record plus the longest comment.
  return length > kFirstLook && tail_of(fd, length, kEocdSize + kMaxComment, buffer) &&
         find_first_member(fd, buffer.data(), buffer.size(), m);
}

#ifdef TOLVMM_HAVE_LIBDEFLATE
std::uint32_t crc32_of(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  return static_cast<std::uint32_t>(libdeflate_crc32(crc, data, size));
}

// member must already have the expected size. With no place given for the actual output length,
// libdeflate reports success only when the data fills member exactly.
bool inflate_member(const unsigned char* in, std::size_t in_size, Bytes& member) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (d == nullptr) return false;
  const bool ok = libdeflate_deflate_decompress(d, in, in_size, member.data(), member.size(), nullptr) ==
                  LIBDEFLATE_SUCCESS;
  libdeflate_free_decompressor(d);
  return ok;
}
#else
std::uint32_t crc32_of(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

bool inflate_member(const unsigned char* in, std::size_t in_size, Bytes& member) {
  z_stream z{};
  // Negative window bits select raw deflate data, which is how zip stores members, without a zlib
  // header or trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = static_cast<uInt>(in_size);
  z.next_out = member.data();
  z.avail_out = static_cast<uInt>(member.size());
  const int r = inflate(&z, Z_FINISH);
  // Reaching the end of the stream is not enough: the output must also have the size the directory
  // promised, the same rule as in the libdeflate variant.
  const bool ok = r == Z_STREAM_END && z.total_out == member.size();
  inflateEnd(&z);
  return ok;
}
#endif

// Reads the archive once and inflates its first member into member.
bool inflate_first(int fd, std::uint64_t length, Bytes& file, Bytes& member) {
  if (!read_whole(fd, file, static_cast<std::size_t>(length))) return false;
  const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(length, kEocdSize + kMaxComment));
  Member m;
  if (!find_first_member(fd, file.data() + file.size() - tail, tail, m)) return false;
  // The local header must lie inside the file before its fields are read. The offsets are 64-bit
  // sums of values of at most 32 bits, so they cannot wrap.
  if (m.local_offset + kLocalSize > length) return false;
  const unsigned char* local = file.data() + m.local_offset;
  if (get_u32(local) != kLocalSignature) return false;
  // The name and extra field lengths come from the local header, since the extra field there may
  // differ from the central one. With offset 0, a 12-byte name and no extra field, the data starts
  // at 42.
  const std::uint64_t data = m.local_offset + kLocalSize + get_u16(local + 26) + get_u16(local + 28);
  if (data + m.compressed > length) return false;
  member.resize(static_cast<std::size_t>(m.uncompressed));
  if (m.method == 0) {
    std::memcpy(member.data(), file.data() + data, member.size());
    return m.compressed == m.uncompressed;
  }
  if (m.method != Z_DEFLATED) return false;
  return inflate_member(file.data() + data, static_cast<std::size_t>(m.compressed), member);
}

// at is the position of data within the image, so an image can be checksummed in pieces by passing
// the previous crc. A first piece at 0 skips 16 bytes; a piece of 4 bytes at 10 is skipped whole
// and leaves the checksum as it was.
std::uint32_t crc_after_header(std::uint32_t crc, const unsigned char* data, std::size_t size, std::uint64_t at) {
  if (at >= kInesHeader) return crc32_of(crc, data, size);
  const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(kInesHeader - at, size));
  return crc32_of(crc, data + skip, size - skip);
}

struct Output {
  int fd = -1;
  std::uint64_t length = 0;
  bool write(const unsigned char* data, std::size_t size) {
    // No descriptor means success without output, which lets the same calls serve the modes that
    // only read.
    if (fd < 0) return true;
    length += size;
    return write_all(fd, data, size);
  }
  // Fills up to the next multiple of 4, counted from the start of the output: length 5 adds 3
  // bytes, length 8 adds none. It relies on write having counted everything before it.
  bool pad() {
    static const unsigned char zeros[4] = {};
    return write(zeros, (4 - length % 4) % 4);
  }
  bool entry_header(std::uint64_t image_length) {
    unsigned char h[kEntryHeader] = {};
    // The stored size is the padded one, matching what pad adds after the image: 10 bytes are
    // recorded as 12. The rest of the header stays zero.
    put_u32(h + 32, static_cast<std::uint32_t>((image_length + 3) & ~std::uint64_t{3}));
    return write(h, sizeof h);
  }
};

bool copy_file(const std::string& path, Output& out, Bytes& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  buffer.resize(kReadStep);
  bool ok = true;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) != 0;) {
    if (n < 0 || !out.write(buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok && out.pad();
}

// Opens a game of the folder and takes its length; -1 when it cannot be opened, ok false when it has no length.
int open_game(const std::string& dir, const Game& g, bool& ok, std::uint64_t& length) {
  const std::string path = dir + "/" + g.name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // The caller owns the descriptor and must close it whenever it is not negative, even if ok is
  // false. st starts zeroed, so length is 0 when nothing could be examined.
  ok = fd >= 0 && ::fstat(fd, &st) == 0;
  length = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// Handles one game from open to padding and adds it to t only if every step worked. size_only
// always reads an archive directory, so it suits zipped games only; main counts loose ones from
// the listing. Failures after the open fall through to the one close. Loose games are streamed in
// 1 MiB steps and never held whole.
bool process(const std::string& dir, const Game& g, bool size_only, Output& out, Bytes& buffer, Bytes& member,
             Totals& t) {
  bool ok = false;
  std::uint64_t length = 0;
  const int fd = open_game(dir, g, ok, length);
  if (fd < 0) return false;
  std::uint32_t crc = 0;
  std::uint64_t image = 0;
  if (!ok) {
  } else if (size_only) {
    Member m;
    ok = first_member_from_directory(fd, length, buffer, m);
    image = m.uncompressed;
  } else if (g.zipped) {
    ok = inflate_first(fd, length, buffer, member);
    image = member.size();
    crc = crc_after_header(0, member.data(), member.size(), 0);
    ok = ok && out.entry_header(image) && out.write(member.data(), member.size()) && out.pad();
  } else {
    buffer.resize(kReadStep);
    ok = out.entry_header(length);
    while (ok) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      // image still counts only the bytes before this chunk, which is the position
      // crc_after_header needs; it must be advanced afterwards.
      crc = crc_after_header(crc, buffer.data(), static_cast<std::size_t>(n), image);
      image += static_cast<std::uint64_t>(n);
      ok = out.write(buffer.data(), static_cast<std::size_t>(n));
    }
    ok = ok && out.pad();
  }
  ::close(fd);
  if (ok) {
    ++t.games;
    t.bytes += image;
    t.crc_xor ^= crc;
  }
  return ok;
}

// One game prepared by a worker for the writer: its image in memory (loose games are read whole too).
struct Prepared {
  bool done = false;
  bool ok = false;
  std::uint64_t image = 0;
  std::uint32_t crc = 0;
  Bytes bytes;
};

// The worker's half of process: it reads, inflates and checksums into p but writes nothing, so
// output order stays with the calling thread. buffer belongs to the worker and is reused, while
// p.bytes travels with the result.
bool prepare(const std::string& dir, const Game& g, bool size_only, Bytes& buffer, Prepared& p) {
  bool ok = false;
  std::uint64_t length = 0;
  const int fd = open_game(dir, g, ok, length);
  if (fd < 0) return false;
  if (!ok) {
  } else if (size_only) {
    Member m;
    ok = g.zipped ? first_member_from_directory(fd, length, buffer, m) : true;
    // A loose game's length is known here because main asks list_games for lengths in size mode.
    p.image = g.zipped ? m.uncompressed : g.length;
  } else if (g.zipped) {
    ok = inflate_first(fd, length, buffer, p.bytes);
  } else {
    ok = read_whole(fd, p.bytes, static_cast<std::size_t>(length));
  }
  ::close(fd);
  if (ok && !size_only) {
    p.image = p.bytes.size();
    p.crc = crc_after_header(0, p.bytes.data(), p.bytes.size(), 0);
  }
  return ok;
}

// The parallel floor: jobs workers prepare games at most window ahead of the writer, which takes them in order.
bool run_parallel(const std::string& dir, const std::vector<Game>& games, bool size_only, unsigned jobs, Output& out,
                  Totals& t) {
  // Bounds how many prepared images can be in memory: 1 job gives a window of 8, 8 jobs give 16.
  const std::size_t window = std::max<std::size_t>(2 * jobs, 8);
  std::vector<Prepared> slots(games.size());
  std::mutex lock;
  std::condition_variable ready, room;
  std::size_t written = 0;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    Bytes buffer;
    // fetch_add hands each index to exactly one worker, in rising order. A worker that draws an
    // index past the end stops.
    for (std::size_t i; (i = next.fetch_add(1)) < games.size();) {
      {
        std::unique_lock<std::mutex> hold(lock);
        // With nothing written and a window of 8, game 7 may start and game 8 waits for game 0 to
        // be finished. The game the writer needs next is always inside the window, so the two
        // sides cannot block each other.
        room.wait(hold, [&] { return i < written + window; });
      }
      // Prepared outside the lock, so that workers really run side by side; only the move into the
      // slot is guarded.
      Prepared p;
      p.ok = prepare(dir, games[i], size_only, buffer, p);
      p.done = true;
      std::lock_guard<std::mutex> hold(lock);
      slots[i] = std::move(p);
      ready.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);
  bool ok = true;
  for (std::size_t i = 0; i < games.size(); ++i) {
    Prepared p;
    {
      std::unique_lock<std::mutex> hold(lock);
      ready.wait(hold, [&] { return slots[i].done; });
      // Moving the image out of its slot lets its memory go at the end of this turn, not at the
      // end of the run.
      p = std::move(slots[i]);
    }
    // After a failure the loop still visits the remaining games without output. Leaving early
    // would strand workers waiting for room, and the joins below would never return.
    if (ok && !p.ok) {
      std::fprintf(stderr, "tolvmm_limit: cannot read %s\n", games[i].name.c_str());
      ok = false;
    }
    if (ok && !size_only) {
      ok = out.entry_header(p.image) && out.write(p.bytes.data(), p.bytes.size()) && out.pad();
    }
    if (ok) {
      ++t.games;
      t.bytes += p.image;
      t.crc_xor ^= p.crc;
    }
    std::lock_guard<std::mutex> hold(lock);
    // Advanced under the lock and also for failed games, since workers test it in their wait
    // condition.
    written = i + 1;
    room.notify_all();
  }
  // The workers use this function's locals by reference, so they must all have ended before it
  // returns.
  for (std::thread& w : workers) w.join();
  return ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: tolvmm_limit list|size|read DIR [--jobs N]\n"
               "       tolvmm_limit make DIR EMULATOR SPLASH OUT [--fsync] [--jobs N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool durable = false;
  unsigned jobs = 0;  // 0: the single-threaded limit
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (a == "--fsync") {
      durable = true;
    } else if (a == "--jobs" && i + 1 < argc) {
      jobs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
      // strtoul gives 0 for text that is not a number, so "--jobs x" is refused in the same way as
      // "--jobs 0".
      if (jobs == 0) return usage();
    } else {
      args.emplace_back(a);
    }
  }
  if (args.size() < 2) return usage();
  const std::string mode = args[0];
  const std::string dir = args[1];
  const bool make = mode == "make";
  // make takes five words (mode, folder, emulator, splash, output) and the other modes two. A
  // trailing --jobs without a number lands in args and fails this count.
  if ((make && args.size() != 5) || (!make && args.size() != 2) || (durable && !make)) return usage();
  if (mode != "list" && mode != "size" && mode != "read" && !make) return usage();

  std::vector<Game> games;
  if (!list_games(dir, mode == "size", games)) {
    std::fprintf(stderr, "tolvmm_limit: cannot list %s\n", dir.c_str());
    return 1;
  }
  Totals t;
  if (mode == "list") {
    t.games = games.size();
  } else if (mode == "size" && jobs > 0) {
    Output none;
    if (!run_parallel(dir, games, true, jobs, none, t)) return 1;
  } else if (mode == "size") {
    Bytes buffer, member;
    Output none;
    for (const Game& g : games) {
      // The listing already took this length, so a loose game needs no open here.
      if (!g.zipped) {
        ++t.games;
        t.bytes += g.length;
      } else if (!process(dir, g, true, none, buffer, member, t)) {
        std::fprintf(stderr, "tolvmm_limit: cannot read %s\n", g.name.c_str());
        return 1;
      }
    }
  } else {
    Output out;
    Bytes buffer, member;
    if (make) {
      out.fd = ::open(args[4].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      // The emulator and splash go first and copy_file pads each one, so the first entry header
      // starts at a multiple of 4.
      if (out.fd < 0 || !copy_file(args[2], out, buffer) || !copy_file(args[3], out, buffer)) {
        std::fprintf(stderr, "tolvmm_limit: cannot write %s\n", args[4].c_str());
        return 1;
      }
    }
    if (jobs > 0) {
      if (!run_parallel(dir, games, false, jobs, out, t)) return 1;
    } else {
      for (const Game& g : games) {
        if (!process(dir, g, false, out, buffer, member, t)) {
          std::fprintf(stderr, "tolvmm_limit: cannot read %s\n", g.name.c_str());
          return 1;
        }
      }
    }
    // The sync has to come before the close, while the descriptor is still valid. The result of
    // close is checked as well, because some file systems report a failed write only then.
    if (make && ((durable && ::fsync(out.fd) != 0) || ::close(out.fd) != 0)) {
      std::fprintf(stderr, "tolvmm_limit: cannot write %s\n", args[4].c_str());
      return 1;
    }
  }
  std::printf("games %" PRIu64 " bytes %" PRIu64 " crc-xor %08" PRIx32 "\n", t.games, t.bytes, t.crc_xor);
  return 0;
}
