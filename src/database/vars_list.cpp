// The variables list: opening it for a run, finding its entry section, and the variables and name lookups by CRC-32.
#include "database/vars_list.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "database/list_reads.h"
#include "database/list_slices.h"
#include "platform/file_info.h"
#include "platform/file_open.h"
#include "platform/page_memory.h"
#include "platform/positioned_read.h"
#include "settings/program_dir.h"

namespace tolvmm {

namespace {

constexpr const char* kNotFound = "Variables file not found, variables won't be added / names looked up...\r\n";

// The header line is the first whose text, cut at its first "iables", is exactly this; a line without "iables" is
// compared whole, line end included, so a bare "- Sprite following Var" line is no header.
constexpr char kHeaderText[] = "- Sprite following Var";
constexpr char kHeaderCut[] = "iables";
constexpr std::size_t kHeaderTextLength = sizeof kHeaderText - 1;

// One read takes at most 199 characters (up to and including a line feed): a longer line is seen as several lines.
constexpr int kLineBufferSize = static_cast<int>(kListReadMax) + 1;
constexpr std::size_t kCrcDigits = 8;
constexpr std::size_t kNameStart = 9;  // after the eight digits and the separator, whatever character that is
constexpr std::size_t kNameMax = 190;

constexpr std::int64_t kInt32Max = 2147483647;

// A list this large or larger is indexed on several threads when the run has them, in slices of at least kLeastSlice.
constexpr std::uint64_t kSlicedFrom = std::uint64_t{4} << 20;
constexpr std::uint64_t kLeastSlice = std::uint64_t{1} << 20;
// The slices of a list read for a set of CRCs, for each thread.
constexpr std::uint64_t kSlicesPerThread = 4;
// The length of an entry line of a usual list, CRC, name, variables and line end, or a little less.
constexpr std::uint64_t kUsualLineLength = 32;
// A build asked to stop (the run ends before its first question) notices it within this many reads.
constexpr unsigned kReadsBetweenStopChecks = 4096;

using LineBuffer = char[kLineBufferSize];

// A NUL byte read from the file ends the line's text there, as it would for any zero-terminated line: the rest of
// that read is passed over, and the next read goes on after it as usual.
bool read_line(std::FILE* file, LineBuffer& line) { return std::fgets(line, kLineBufferSize, file) != nullptr; }

bool is_header(const char* line) {
  if (const char* cut = std::strstr(line, kHeaderCut); cut != nullptr)
    return static_cast<std::size_t>(cut - line) == kHeaderTextLength &&
           std::memcmp(line, kHeaderText, kHeaderTextLength) == 0;
  return std::strcmp(line, kHeaderText) == 0;
}

// Leaves the stream on the first line after the header line, or at the end of the file when there is none.
bool skip_to_entries(std::FILE* file, LineBuffer& line) {
  std::rewind(file);
  while (read_line(file, line))
    if (is_header(line)) return true;
  return false;
}

// The CRC as it is written in the list: "%08x", so only lowercase letters match.
void crc_text(std::uint32_t crc, char (&text)[kCrcDigits]) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = kCrcDigits; i-- > 0; crc >>= 4) text[i] = kDigits[crc & 0xF];
}

// Reads on until a line that starts with the CRC; the stream is past the header line already.
bool find_crc(std::FILE* file, std::uint32_t crc, LineBuffer& line) {
  char wanted[kCrcDigits];
  crc_text(crc, wanted);
  while (read_line(file, line))
    if (std::strncmp(line, wanted, kCrcDigits) == 0) return true;
  return false;
}

// The value of each character as a lowercase hexadecimal digit, 0x10 for every other one: a table rather than
// comparisons, since the digits and letters of CRCs follow no pattern a branch could learn.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> value{};
  value.fill(0x10);
  for (int c = '0'; c <= '9'; ++c) value[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) value[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  return value;
}();

// The CRC a line of at least eight characters starts with, when those are what crc_text writes for some CRC.
bool line_crc(const char* line, std::uint32_t& crc) {
  crc = 0;
  std::uint32_t misses = 0;
  for (std::size_t i = 0; i < kCrcDigits; ++i) {
    const std::uint32_t digit = kHexValue[static_cast<unsigned char>(line[i])];
    misses |= digit;
    crc = crc << 4 | (digit & 0xF);
  }
  return (misses & 0x10) == 0;
}

// The CRC a read starts with, when the index notes it: any CRC, or with only one of those (the reads given to the
// index of a set have mostly been ruled in by crc_set_may_start already).
bool noted_crc(const ListRead& read, const CrcSet* only, std::uint32_t& crc) {
  return read.length >= kCrcDigits && line_crc(read.bytes, crc) && (only == nullptr || crc_set_holds(*only, crc));
}

// Every header line starts with the header's text, which lets the reads of a slice past the header go by at the cost
// of a comparison of their first bytes.
bool is_header_read(const ListRead& read) {
  if (read.length < kHeaderTextLength || read.bytes[0] != kHeaderText[0] ||
      std::memcmp(read.bytes, kHeaderText, kHeaderTextLength) != 0)
    return false;
  LineBuffer line;
  std::memcpy(line, read.bytes, read.length);
  line[read.length] = '\0';
  return is_header(line);
}

// What one slice of the list gives the index. Its lines are noted from its top; which of them count is settled once
// every slice is read: only those after the first header of the whole list. Each on cache lines of its own, as its
// thread updates it at every line: slices side by side on one line would have their threads wait for each other.
struct alignas(64) SliceIndex {
  CrcIndex entries;
  bool header = false;
  std::uint64_t after_header = 0;  // where the read after the slice's first header line starts
  bool full = false;               // a line did not fit in the index, nor does any after it (they start later)
  bool full_after_header = false;  // and one of those lies after the slice's first header
  bool failed = false;             // a read error ended the slice
  bool out_of_memory = false;
};

// Whether a build on a thread of its own has been asked to stop, looked at every kReadsBetweenStopChecks reads.
bool asked_to_stop(const std::atomic<bool>* stop, unsigned& reads) {
  if (stop == nullptr || ++reads < kReadsBetweenStopChecks) return false;
  reads = 0;
  return stop->load(std::memory_order_relaxed);
}

std::size_t lines_in(std::uint64_t bytes) { return static_cast<std::size_t>(bytes / kUsualLineLength); }

// The room of an index for the lines of bytes of a list of the usual kind, rounded up to a cache line.
std::size_t room_for_bytes(std::uint64_t bytes) {
  return (crc_index_room_for(lines_in(bytes)) + 63) & ~std::size_t{63};
}

// The list's room for its index, of at least size bytes: one table in whole pages, which a list of millions of lines
// fills with few faults and gives back at once. nullptr when there is no memory for it.
void* take_room(VarsList& list, std::size_t size) {
  if (list.room != nullptr && list.room->size >= size) return list.room->at;
  try {
    auto room = std::make_unique<IndexRoom>();
    room->at = platform::allocate_pages(size);
    if (room->at == nullptr) return nullptr;
    room->size = size;
    list.room = std::move(room);
    return list.room->at;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Makes the room an index takes for the lines of bytes of a list of the usual kind, in room when given (of at least
// room_for_bytes(bytes)), so that its buckets are seldom moved; none when there is no memory for it (the buckets then
// grow as lines come).
void reserve_for_bytes(CrcIndex& index, std::uint64_t bytes, void* room) {
  try {
    crc_index_reserve(index, lines_in(bytes), room, room != nullptr ? room_for_bytes(bytes) : 0);
  } catch (const std::bad_alloc&) {
    index.buckets.reset();
  }
}

// The lines of a slice noted in its index; with only, the lines of those CRCs alone, in an index that grows as they
// come.
void index_slice(const ListSource& source, std::size_t block_size, std::uint64_t from, std::uint64_t to, void* room,
                 const CrcSet* only, SliceIndex& slice, const std::atomic<bool>* stop) {
  try {
    if (only == nullptr) reserve_for_bytes(slice.entries, std::min(to, source.size) - from, room);
    ListReader reader;
    start_slice_reads(reader, source, block_size, from, to);
    ListRead read;
    unsigned reads = 0;
    // With only, the reads that can be neither a header nor a line of those CRCs are passed over unseen.
    const auto maybe_wanted = [&](const char* bytes) {
      return (!slice.header && bytes[0] == kHeaderText[0]) || crc_set_may_start(*only, bytes);
    };
    while (only != nullptr ? next_read_where(reader, read, maybe_wanted) : next_read(reader, read)) {
      if (asked_to_stop(stop, reads)) break;
      if (!slice.header && is_header_read(read)) {
        slice.header = true;
        slice.after_header = read.at + read.size;
        continue;
      }
      std::uint32_t crc = 0;
      if (!noted_crc(read, only, crc)) continue;
      if (!slice.full && !crc_index_add(slice.entries, crc, read.at)) slice.full = true;
      // Before the header, the reads go on only to find it.
      if (slice.full && slice.header) {
        slice.full_after_header = true;
        break;
      }
    }
    slice.failed = reader.failed;
  } catch (const std::bad_alloc&) {
    slice.out_of_memory = true;
  }
}

// Takes the slices' lines into the list as one pass from the top would have noted them: from the first header on,
// up to the first read error or the first line the index had no room for. False (the list left as it was) when a
// slice ran out of memory: the list is then read again in one pass, which keeps what fits.
bool take_slices(VarsList& list, std::vector<SliceIndex>& slices) {
  for (const SliceIndex& slice : slices)
    if (slice.out_of_memory) return false;
  list.more_entries.reserve(slices.size());
  std::size_t first = 0;
  while (first < slices.size() && !slices[first].header && !slices[first].failed) ++first;
  if (first == slices.size() || !slices[first].header) return true;
  list.has_header = true;
  list.entries_from = slices[first].after_header;
  for (std::size_t i = first; i < slices.size(); ++i) {
    SliceIndex& slice = slices[i];
    if (i == first) list.entries = std::move(slice.entries);
    else list.more_entries.push_back(std::move(slice.entries));
    if (i == first ? slice.full_after_header : slice.full) {
      list.index_full = true;
      break;
    }
    if (slice.failed) break;
  }
  return true;
}

std::size_t read_list_file_at(const void* context, char* buffer, std::size_t size, std::uint64_t at, bool& failed) {
  return platform::read_at(*static_cast<const platform::ReadHandle*>(context), buffer, size, at, failed);
}

// The index built on several threads, each over a slice of the list, with positioned reads of the list's file. False
// when the list is to be read in one pass instead: one thread, a small list, a stream that is no file, a read error
// while the slices are cut, or memory that runs out.
bool build_index_in_slices(VarsList& list, const std::atomic<bool>* stop) {
  if (list.threads <= 1) return false;
  ListSource source = list.source;
  platform::ReadHandle handle;
  if (source.read_at == nullptr) {
    if (!platform::read_handle_of(list.file, handle) || !platform::open_file_length(list.file, source.size))
      return false;
    source.read_at = read_list_file_at;
    source.context = &handle;
  }
  std::uint64_t slice_size = list.slice_size;
  if (slice_size == 0) {
    if (source.size < kSlicedFrom) return false;
    // Slices of a set of CRCs hold few lines: more of them than threads, so that a thread started late or slowed
    // down leaves its share to the others rather than keeping them waiting.
    const std::uint64_t slices = std::uint64_t{list.threads} * (list.only_these ? kSlicesPerThread : 1);
    slice_size = std::max(kLeastSlice, (source.size + slices - 1) / slices);
  }
  try {
    std::vector<std::uint64_t> starts;
    if (!find_slice_starts(source, slice_size, starts) || starts.size() < 3) return false;
    std::vector<SliceIndex> slices(starts.size() - 1);
    const CrcSet* only = list.only_these ? &list.only : nullptr;
    // One table for every slice's buckets, each slice's part of it in the order of the list (none for the few lines
    // of a set of CRCs).
    std::vector<std::size_t> room_at(slices.size() + 1, 0);
    for (std::size_t i = 0; i < slices.size() && only == nullptr; ++i)
      room_at[i + 1] = room_at[i] + room_for_bytes(std::min(starts[i + 1], source.size) - starts[i]);
    char* const room = only == nullptr ? static_cast<char*>(take_room(list, room_at.back())) : nullptr;
    for (SliceIndex& slice : slices) slice.entries.at_max = list.entries.at_max;
    run_on_threads(list.threads, slices.size(), [&](std::size_t i) {
      index_slice(source, list.block_size, starts[i], starts[i + 1], room != nullptr ? room + room_at[i] : nullptr,
                  only, slices[i], stop);
    });
    return take_slices(list, slices);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Reads the list once, with the same reads as a scan, in large blocks: where each line after the header that a lookup
// could stop at starts is noted under its CRC. An index that runs out of room, or of memory, keeps what it has, and
// the rest is found by scanning. A read error ends the list there, as it ends a scan.
// stop, when the index is built on a thread of its own, asks it to end early (its answers then no longer matter).
void fill_index(VarsList& list, const std::atomic<bool>* stop) {
  if (build_index_in_slices(list, stop)) return;
  const CrcSet* only = list.only_these ? &list.only : nullptr;
  std::uint64_t size = 0;
  if (only == nullptr && platform::open_file_length(list.file, size))
    reserve_for_bytes(list.entries, size, take_room(list, room_for_bytes(size)));
  ListReader reader;
  start_reads(reader, list.file, list.block_size);
  ListRead read;
  while (!list.has_header && next_read(reader, read)) list.has_header = is_header_read(read);
  if (!list.has_header) return;
  unsigned reads = 0;
  try {
    const auto maybe_wanted = [&](const char* bytes) { return crc_set_may_start(*only, bytes); };
    while (only != nullptr ? next_read_where(reader, read, maybe_wanted) : next_read(reader, read)) {
      if (asked_to_stop(stop, reads)) return;
      std::uint32_t crc = 0;
      if (noted_crc(read, only, crc) && !crc_index_add(list.entries, crc, read.at)) {
        list.index_full = true;
        return;
      }
    }
  } catch (const std::bad_alloc&) {
    list.index_full = true;
  }
}

void build_index(VarsList& list) {
  list.indexed = true;
  fill_index(list, nullptr);
}

// The index started on a thread of its own, once it is done: from here on the list is the asking thread's alone.
void finish_index(VarsList& list) {
  if (list.building == nullptr) return;
  list.building->thread.join();
  list.building.reset();
}

// The read that starts at at, taken again from the file as the index was built from it: false when it cannot be,
// or when what is there now does not start with the CRC (the file changed under the run). One positioned read of the
// file, which leaves the stream where it was; a stream that is no file is moved there instead.
bool read_line_at(std::FILE* file, std::uint64_t at, std::uint32_t crc, std::string& line) {
  ListReader reader;
  ListRead read;
  platform::ReadHandle handle;
  const ListSource source{read_list_file_at, &handle, 0};
  if (platform::read_handle_of(file, handle)) {
    start_slice_reads(reader, source, kListReadMax, at, std::numeric_limits<std::uint64_t>::max());
    if (!next_read(reader, read)) return false;
  } else if (!start_reads(reader, file, kListReadMax, at) || !next_read(reader, read)) {
    return false;
  }
  char wanted[kCrcDigits];
  crc_text(crc, wanted);
  if (read.length < kCrcDigits || std::memcmp(read.bytes, wanted, kCrcDigits) != 0) return false;
  line.assign(read.bytes, read.length);
  return true;
}

// The entry line through the index, built at the first question; nullptr when the CRC has none. What the index
// cannot answer (it is full, or the line is not where it was) is answered by a scan.
// The line found last is held for the next question about the same CRC (a game's variables, then its name).
const char* indexed_line(VarsList& list, std::uint32_t crc) {
  if (list.file == nullptr) return nullptr;
  if (list.line_held && list.line_crc == crc) return list.line.c_str();
  list.line_held = false;
  finish_index(list);
  if (!list.indexed) build_index(list);
  std::uint64_t at = 0;
  bool noted = crc_index_find(list.entries, crc, at, list.entries_from);
  for (std::size_t i = 0; !noted && i < list.more_entries.size(); ++i) noted = crc_index_find(list.more_entries[i], crc, at);
  // An index of a set of CRCs knows nothing of the others: they are looked for by a scan.
  if (!noted && !list.index_full && !(list.only_these && !crc_set_holds(list.only, crc))) return nullptr;
  list.line_held = (noted && read_line_at(list.file, at, crc, list.line)) || scan_for_entry_line(list.file, crc, list.line);
  list.line_crc = crc;
  return list.line_held ? list.line.c_str() : nullptr;
}

// The length of the line's text without its line end (LF, CR LF, or a CR that the 199-character read split off
// from its LF), so that a field running to the end of the line never takes the line end with it.
std::size_t text_length(const char* line) {
  std::size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

// The position of the first of the characters in stops, from from on; end when none comes before it.
std::size_t find_stop(const char* line, std::size_t from, std::size_t end, const char* stops) {
  while (from < end && std::strchr(stops, line[from]) == nullptr) ++from;
  return from;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A field read as a decimal number: leading white space, an optional sign, the longest run of digits; anything else
// ends it, and a field without digits is 0. The whole field counts, however long; a number beyond the 32-bit range
// is held at its nearest end instead of wrapping round.
std::int32_t field_value(const char* text, std::size_t from, std::size_t end) {
  while (from < end && is_white(text[from])) ++from;
  bool negative = false;
  if (from < end && (text[from] == '+' || text[from] == '-')) {
    negative = text[from] == '-';
    ++from;
  }
  const std::int64_t limit = negative ? kInt32Max + 1 : kInt32Max;
  std::int64_t value = 0;
  for (; from < end && text[from] >= '0' && text[from] <= '9'; ++from) {
    value = value * 10 + (text[from] - '0');
    if (value > limit) value = limit;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

bool open_list(const Settings& settings, VarsList& list, LogSink& log, unsigned threads) {
  return open_list_at(resolve_path(settings.varsfile), list, log, threads);
}

IndexRoom::~IndexRoom() { platform::release_pages(at, size); }

IndexBuild::~IndexBuild() {
  stop.store(true, std::memory_order_relaxed);
  if (thread.joinable()) thread.join();
}

bool open_list_at(const std::string& path, VarsList& list, LogSink& log, unsigned threads) {
  if (open_list_quietly(path, list, threads)) return true;
  log_list_not_found(log);
  return false;
}

void log_list_not_found(LogSink& log) { log_message(log, kNotFound); }

bool open_list_quietly(const std::string& path, VarsList& list, unsigned threads) {
  close_list(list);
  list.threads = threads;
  // A folder (an empty varsfile names the program's folder), a FIFO or a device is no list: it is not found.
  bool not_regular = false;
  list.file = platform::open_regular_file(path, not_regular);
  list.error = not_regular ? 0 : errno;
  if (list.file != nullptr) {
    // A list whose first read fails cannot be read at all: that is no list, not an empty one.
    std::fgetc(list.file);
    if (std::ferror(list.file)) {
      const int error = errno;
      close_list(list);
      list.error = error;
    }
  }
  if (list.file == nullptr) return false;
  std::rewind(list.file);
  return true;
}

void start_index(VarsList& list) {
  if (list.file == nullptr || list.indexed || list.building != nullptr) return;
  try {
    list.building = std::make_unique<IndexBuild>();
    list.indexed = true;
    const std::atomic<bool>* stop = &list.building->stop;
    list.building->thread = std::thread([&list, stop] {
      try {
        fill_index(list, stop);
      } catch (const std::bad_alloc&) {
        // What the index lacks is found by scanning, as when memory ran out while lines were noted.
        list.index_full = true;
      }
    });
  } catch (const std::system_error&) {
    list.building.reset();
    list.indexed = false;
  } catch (const std::bad_alloc&) {
    list.building.reset();
    list.indexed = false;
  }
}

bool worth_indexing_for(const VarsList& list) {
  std::uint64_t size = 0;
  return list.file != nullptr && list.threads > 1 && platform::open_file_length(list.file, size) &&
         size >= kSlicedFrom;
}

void index_for(VarsList& list, std::vector<std::uint32_t> crcs) {
  if (list.file == nullptr || list.indexed || list.building != nullptr) return;
  try {
    list.only = make_crc_set(std::move(crcs));
    list.only_these = true;
  } catch (const std::bad_alloc&) {
    // No set, no harm: the whole list is indexed.
    list.only = CrcSet{};
    list.only_these = false;
  }
  build_index(list);
}

void close_list(VarsList& list) {
  // A build still going is asked to stop and waited for before its file goes.
  list.building.reset();
  if (list.file != nullptr) std::fclose(list.file);
  // The buckets before the room they lie in.
  list.entries = CrcIndex{};
  list.more_entries.clear();
  list = VarsList{};
}

bool find_entries_start(VarsList& list) {
  if (list.file == nullptr) return false;
  finish_index(list);
  if (!list.indexed) build_index(list);
  return list.has_header;
}

bool find_entry_line(VarsList& list, std::uint32_t crc, std::string& line) {
  const char* found = indexed_line(list, crc);
  line = found != nullptr ? found : "";
  return found != nullptr;
}

bool scan_for_entry_line(std::FILE* file, std::uint32_t crc, std::string& line) {
  LineBuffer read;
  const bool found = file != nullptr && skip_to_entries(file, read) && find_crc(file, crc, read);
  line = found ? read : "";
  return found;
}

void lookup_variables(VarsList& list, std::uint32_t crc, DatabaseEntry& entry) {
  entry.in_database = false;
  entry.has_vars = false;
  entry.var1 = 0;
  entry.var2 = 0;
  const char* line = indexed_line(list, crc);
  if (line == nullptr) return;
  entry.in_database = true;

  const std::size_t end = text_length(line);
  const std::size_t name_end = find_stop(line, kNameStart, end, "|\r");
  if (name_end >= end) return;

  const std::size_t first = name_end + 1;
  const std::size_t first_end = find_stop(line, first, end, "| \r");
  entry.has_vars = first_end > first;
  entry.var1 = field_value(line, first, first_end);
  if (first_end >= end) return;

  const std::size_t second = first_end + 1;
  entry.var2 = field_value(line, second, find_stop(line, second, end, " |\n"));
}

void lookup_name(VarsList& list, std::uint32_t crc, DatabaseEntry& entry) {
  entry.name_found = false;
  entry.name.clear();
  const char* line = indexed_line(list, crc);
  if (line == nullptr) return;
  entry.name_found = true;

  const std::size_t end = text_length(line);
  if (end <= kNameStart) return;
  const std::size_t name_end = find_stop(line, kNameStart, end, "|");
  const std::size_t length = name_end - kNameStart;
  entry.name.assign(line + kNameStart, length < kNameMax ? length : kNameMax);
}

}  // namespace tolvmm
