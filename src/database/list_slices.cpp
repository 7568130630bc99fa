// The slices of a variables list: their starts, found from line feeds, and the threads that index them.
#include "database/list_slices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace tolvmm {

namespace {

constexpr std::size_t kSearchChunk = 4096;

// Just after the first line feed at or after from; the file's end when there is none. False at a read error.
bool after_line_feed(const ListSource& source, std::uint64_t from, std::uint64_t& after) {
  char chunk[kSearchChunk];
  while (from < source.size) {
    bool failed = false;
    const std::size_t asked = static_cast<std::size_t>(std::min<std::uint64_t>(kSearchChunk, source.size - from));
    const std::size_t got = source.read_at(source.context, chunk, asked, from, failed);
    if (failed) return false;
    if (const void* feed = std::memchr(chunk, '\n', got); feed != nullptr) {
      after = from + static_cast<std::uint64_t>(static_cast<const char*>(feed) - chunk) + 1;
      return true;
    }
    if (got < asked) break;  // the file is shorter than it was
    from += got;
  }
  after = source.size;
  return true;
}

}  // namespace

bool find_slice_starts(const ListSource& source, std::uint64_t slice_size, std::vector<std::uint64_t>& starts) {
  starts.assign(1, 0);
  slice_size = std::max<std::uint64_t>(slice_size, 1);
  for (std::uint64_t nominal = slice_size; nominal < source.size; nominal += slice_size) {
    // A line feed found for an earlier slice that lies at or past this nominal start is this slice's too.
    if (starts.back() > nominal) continue;
    std::uint64_t after = 0;
    if (!after_line_feed(source, nominal, after)) return false;
    if (after >= source.size) break;
    if (after > starts.back()) starts.push_back(after);
  }
  starts.push_back(kSourceEnd);
  return true;
}

void run_on_threads(unsigned threads, std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto take = [&next, count, &work] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
  try {
    helpers.reserve(wanted);
    while (helpers.size() < wanted) helpers.emplace_back(take);
  } catch (const std::system_error&) {
    // Fewer threads: those started and this one take every slice all the same.
  } catch (const std::bad_alloc&) {
  }
  take();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace tolvmm
