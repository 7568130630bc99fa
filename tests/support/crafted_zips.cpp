// Archives crafted byte by byte around the directory's end and first entry, each with the answer minizip gives.
#include "support/crafted_zips.h"

namespace fixtures {
namespace {

constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kMarker = 0xFFFFFFFFu;

// A T with its defaults, then what set changes: the fields a case is about, by name.
template <typename T, typename Set>
T with(Set set) {
  T t;
  set(t);
  return t;
}

void append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

Bytes filler(std::size_t n, unsigned char byte = 0xA5) { return Bytes(n, byte); }

struct Entry {
  std::uint32_t uncompressed = 40976;
  std::uint32_t compressed = 100;
  std::string name = "game.nes";
  Bytes extra;
  std::uint32_t signature = kEntrySignature;
  // What the entry says of its name and extra field, when it is to say other than what follows it.
  std::optional<unsigned> name_length;
  std::optional<unsigned> extra_length;
};

Bytes entry(const Entry& e) {
  Bytes b;
  put32(b, e.signature);
  put16(b, 20);  // made by
  put16(b, 20);  // needed
  put16(b, 0);   // flags
  put16(b, 8);   // deflated
  put32(b, 0);   // time and date
  put32(b, 0x12345678);
  put32(b, e.compressed);
  put32(b, e.uncompressed);
  put16(b, e.name_length.value_or(static_cast<unsigned>(e.name.size())));
  put16(b, e.extra_length.value_or(static_cast<unsigned>(e.extra.size())));
  put16(b, 0);  // comment
  put16(b, 0);  // disk
  put16(b, 0);  // internal attributes
  put32(b, 0);  // external attributes
  put32(b, 0);  // local header offset
  b.insert(b.end(), e.name.begin(), e.name.end());
  append(b, e.extra);
  return b;
}

struct End {
  unsigned entries = 1;
  std::optional<unsigned> directory_entries;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
  unsigned disk = 0;
  unsigned disk_with_directory = 0;
  Bytes comment;
  std::optional<unsigned> comment_length;
};

Bytes end_record(const End& e) {
  Bytes b;
  put32(b, 0x06054b50);
  put16(b, e.disk);
  put16(b, e.disk_with_directory);
  put16(b, e.entries);
  put16(b, e.directory_entries.value_or(e.entries));
  put32(b, e.size);
  put32(b, e.offset);
  put16(b, e.comment_length.value_or(static_cast<unsigned>(e.comment.size())));
  append(b, e.comment);
  return b;
}

struct Zip64End {
  std::uint64_t entries = 1;
  std::optional<std::uint64_t> directory_entries;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::uint32_t disk = 0;
};

Bytes zip64_end(const Zip64End& e) {
  Bytes b;
  put32(b, 0x06064b50);
  put64(b, 44);
  put16(b, 45);
  put16(b, 45);
  put32(b, e.disk);
  put32(b, 0);
  put64(b, e.entries);
  put64(b, e.directory_entries.value_or(e.entries));
  put64(b, e.size);
  put64(b, e.offset);
  return b;
}

Bytes zip64_locator(std::uint64_t record_at, std::uint32_t disks = 1) {
  Bytes b;
  put32(b, 0x07064b50);
  put32(b, 0);
  put64(b, record_at);
  put32(b, disks);
  return b;
}

Bytes zip64_sizes(std::uint16_t data_length, std::uint64_t uncompressed) {
  Bytes b;
  put16(b, 0x0001);
  put16(b, data_length);
  Bytes sizes;
  put64(sizes, uncompressed);
  put64(sizes, 100);
  sizes.resize(data_length);
  append(b, sizes);
  return b;
}

// Member data, the first entry right after it, and the end record right after that.
Bytes archive(const Entry& e = {}, End end = {}, std::size_t data = 100) {
  Bytes b = filler(data);
  const Bytes directory = entry(e);
  append(b, directory);
  end.size = static_cast<std::uint32_t>(directory.size());
  end.offset = static_cast<std::uint32_t>(data);
  append(b, end_record(end));
  return b;
}

// The same with zip64 records before the end record, which then holds only markers (or what end says).
Bytes zip64_archive(const Entry& e, Zip64End z, std::optional<std::uint64_t> locator_at = {}, std::uint32_t disks = 1,
                    std::optional<End> end_given = {}) {
  Bytes b = filler(100);
  const Bytes directory = entry(e);
  append(b, directory);
  if (z.size == 0) z.size = directory.size();
  if (z.offset == 0) z.offset = 100;
  const std::uint64_t record_at = b.size();
  append(b, zip64_end(z));
  append(b, zip64_locator(locator_at.value_or(record_at), disks));
  append(b, end_record(end_given.value_or(with<End>([&](End& markers) {
           markers.entries = 0xFFFF;
           markers.size = kMarker;
           markers.offset = kMarker;
         }))));
  return b;
}

// n members whose directory is longer than the 64 KiB that the tail holds.
Bytes many_members(unsigned n) {
  Bytes b = filler(100);
  Bytes directory;
  for (unsigned i = 0; i < n; ++i) {
    Entry e;
    e.name = "a folder of many games/game number " + std::to_string(i) + ".nes";
    e.uncompressed = 16400 + i;
    append(directory, entry(e));
  }
  append(b, directory);
  append(b, end_record(with<End>([&](End& markers) {
           markers.entries = n;
           markers.size = static_cast<std::uint32_t>(directory.size());
           markers.offset = 100;
         })));
  return b;
}

}  // namespace

std::vector<CraftedZip> crafted_zips() {
  std::vector<CraftedZip> zips;
  const auto add = [&](std::string what, Bytes bytes, std::optional<std::uint64_t> listed) {
    zips.push_back({std::move(what), std::move(bytes), listed, false, listed});
  };
  const auto add_past_end = [&](std::string what, Bytes bytes, std::optional<std::uint64_t> listed,
                                std::optional<std::uint64_t> sound) {
    zips.push_back({std::move(what), std::move(bytes), listed, true, sound});
  };
  add("one member", archive(), 40976);
  add("empty file", {}, std::nullopt);
  add("three bytes", {'P', 'K', 5}, std::nullopt);
  add("shorter than an end record, with its signature", {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0}, std::nullopt);
  // An end record at offset 0 is taken for none at all.
  add("empty archive", end_record(with<End>([&](End& e) { e.entries = 0; })), std::nullopt);
  // The directory's place is then the end record itself, which is no directory entry.
  add(
      "empty archive after other bytes",
      [] {
        Bytes b = filler(10);
        append(b, end_record(with<End>([&](End& e) {
                 e.entries = 0;
                 e.offset = 10;
               })));
        return b;
      }(),
      std::nullopt);
  add("comment at the end", archive({}, with<End>([&](End& e) { e.comment = Bytes{'h', 'e', 'l', 'l', 'o'}; })), 40976);
  // The last signature is the one taken: here the comment's, whose directory is the record itself.
  add("comment holding an end record", archive({}, with<End>([&](End& e) { e.comment = end_record({}); })),
      std::nullopt);
  add(
      "comment holding an end record that leads to the entry",
      [] {
        Bytes b = archive({}, {}, 100);
        const Bytes real_end = end_record({});
        const std::size_t directory_size = b.size() - 100 - real_end.size();
        // The fake record, in the comment, says the directory runs up to it: the real record and the comment's length
        // are counted in.
        Bytes fake = end_record(with<End>([&](End& e) {
          e.size = static_cast<std::uint32_t>(directory_size + real_end.size());
          e.offset = 100;
        }));
        b.resize(b.size() - 2);
        put16(b, static_cast<unsigned>(fake.size()));
        append(b, fake);
        return b;
      }(),
      40976);
  const auto cut = [](Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  add("end record without its comment's length", cut(archive(), 2), 40976);
  // minizip reads the missing bytes of the directory's offset as the last one that was there, here 0.
  add_past_end("end record cut short in the directory's offset", cut(archive(), 4), 40976, std::nullopt);
  add("comment longer than the file holds", archive({}, with<End>([&](End& e) { e.comment_length = 500; })), 40976);
  Bytes long_comment(65535 - 22, 'c');
  add("end record 65535 bytes from the end", archive({}, with<End>([&](End& e) { e.comment = long_comment; })), 40976);
  long_comment.push_back('c');
  // minizip looks no further back than 65535 bytes: the end record of an archive with a longer tail is not found.
  add("end record 65536 bytes from the end", archive({}, with<End>([&](End& e) { e.comment = long_comment; })),
      std::nullopt);
  add("entry counts that disagree", archive({}, with<End>([&](End& e) {
                                              e.entries = 1;
                                              e.directory_entries = 2;
                                            })),
      std::nullopt);
  add("another disk", archive({}, with<End>([&](End& e) { e.disk = 1; })), std::nullopt);
  add("directory on another disk", archive({}, with<End>([&](End& e) { e.disk_with_directory = 1; })), std::nullopt);
  add("no entries counted", archive({}, with<End>([&](End& e) { e.entries = 0; })), 40976);
  add(
      "directory offset beyond the end record",
      [] {
        Bytes b = archive();
        b[b.size() - 6] = 0xFF;
        b[b.size() - 5] = 0xFF;
        b[b.size() - 4] = 0xFF;
        return b;
      }(),
      std::nullopt);
  add(
      "bytes before the archive",
      [] {
        Bytes b = filler(700, 0x11);
        append(b, archive());
        return b;
      }(),
      40976);
  add("first entry with a bad signature", archive(with<Entry>([&](Entry& m) { m.signature = 0x02014b51; })),
      std::nullopt);
  // The entry's sizes and lengths are read past the end of the file: minizip takes them for 0.
  add_past_end(
      "first entry cut short by the end of the file",
      [] {
        Bytes b = filler(100);
        put32(b, kEntrySignature);
        append(b, end_record(with<End>([&](End& e) {
                 e.size = 4;
                 e.offset = 100;
               })));
        return b;
      }(),
      0, std::nullopt);
  // The locator's count of disks lacks its last two bytes, which minizip makes up as 0: it reads the zip64 record.
  add_past_end(
      "zip64 locator cut short",
      [] {
        Bytes b = filler(100);
        const Bytes directory = entry({});
        append(b, directory);
        const std::uint64_t record_at = b.size();
        append(b, zip64_end(with<Zip64End>([&](Zip64End& z) {
                 z.size = directory.size();
                 z.offset = 100;
               })));
        Bytes locator = zip64_locator(record_at);
        locator.resize(18);
        append(b, end_record(with<End>([&](End& markers) {
                 markers.entries = 0xFFFF;
                 markers.size = kMarker;
                 markers.offset = kMarker;
                 markers.comment = locator;
               })));
        return b;
      }(),
      40976, std::nullopt);
  // Only the entry's fixed part and its extra field are read: a name the file does not hold is never looked at.
  add("name longer than the file holds", archive(with<Entry>([&](Entry& m) { m.name_length = 60000; })), 40976);
  add("extra field longer than the file holds", archive(with<Entry>([&](Entry& m) { m.extra_length = 100; })),
      std::nullopt);
  add("huge claimed size", archive(with<Entry>([&](Entry& m) { m.uncompressed = 0xFFFFFFFE; })), 0xFFFFFFFEu);
  add("size in the zip64 extra field", archive(with<Entry>([&](Entry& m) {
        m.uncompressed = kMarker;
        m.extra = zip64_sizes(16, 40976);
      })),
      40976);
  add("size beyond 4 GiB in the zip64 extra field", archive(with<Entry>([&](Entry& m) {
        m.uncompressed = kMarker;
        m.extra = zip64_sizes(16, std::uint64_t{5} << 30);
      })),
      std::uint64_t{5} << 30);
  add("zip64 extra field after another", archive(with<Entry>([&](Entry& m) {
        m.uncompressed = kMarker;
        m.extra = [] {
          Bytes b = {0x55, 0x54, 5, 0, 1, 2, 3, 4, 5};
          append(b, zip64_sizes(8, 24592));
          return b;
        }();
      })),
      24592);
  add("zip64 extra field too short for the size", archive(with<Entry>([&](Entry& m) {
        m.uncompressed = kMarker;
        m.extra = zip64_sizes(4, 40976);
      })),
      kMarker);
  add("zip64 extra field for an unmarked size", archive(with<Entry>([&](Entry& m) {
        m.uncompressed = 16400;
        m.extra = zip64_sizes(16, 40976);
      })),
      16400);
  add("zip64 records", zip64_archive({}, {}), 40976);
  add("zip64 records with entry counts that disagree", zip64_archive({}, with<Zip64End>([&](Zip64End& z) {
                                                                       z.entries = 1;
                                                                       z.directory_entries = 3;
                                                                     })),
      std::nullopt);
  add("zip64 record on another disk", zip64_archive({}, with<Zip64End>([&](Zip64End& z) { z.disk = 2; })),
      std::nullopt);
  // A locator that does not lead to a zip64 record leaves the end record to be read; here it holds only markers.
  add("zip64 locator naming two disks", zip64_archive({}, {}, std::nullopt, 2), std::nullopt);
  // Its directory runs up to it, the zip64 record and locator counted in.
  add("zip64 locator naming two disks, end record that holds the directory",
      zip64_archive({}, {}, std::nullopt, 2, with<End>([&](End& e) {
                      e.size = 54 + 56 + 20;
                      e.offset = 100;
                    })),
      40976);
  add("zip64 locator beyond the file", zip64_archive({}, {}, 0xFFFFFFF0u), std::nullopt);
  add(
      "zip64 locator leading to offset 0",
      [] {
        // The record at offset 0 would be unreadable (its counts disagree); minizip takes offset 0 for no record and
        // reads the end record instead.
        Bytes b = zip64_end(with<Zip64End>([&](Zip64End& z) { z.directory_entries = 5; }));
        const std::size_t directory_at = b.size();
        const Bytes directory = entry({});
        append(b, directory);
        append(b, zip64_locator(0));
        append(b, end_record(with<End>([&](End& e) {
                 e.size = static_cast<std::uint32_t>(directory.size() + 20);
                 e.offset = static_cast<std::uint32_t>(directory_at);
               })));
        return b;
      }(),
      40976);
  add(
      "zip64 directory offset and size that wrap round",
      [] {
        Bytes b = filler(100);
        const Bytes directory = entry({});
        append(b, directory);
        // offset + size is 0 modulo 2^64: the directory ends "before" the record, and starts size bytes before it.
        append(b, zip64_end(with<Zip64End>([&](Zip64End& z) {
                 z.size = directory.size();
                 z.offset = 0 - static_cast<std::uint64_t>(directory.size());
               })));
        append(b, zip64_locator(100 + directory.size()));
        append(b, end_record(with<End>([&](End& e) {
                 e.entries = 0xFFFF;
                 e.size = kMarker;
                 e.offset = kMarker;
               })));
        return b;
      }(),
      40976);
  add("directory longer than 64 KiB", many_members(1500), 16400);
  return zips;
}

}  // namespace fixtures
