// Opening a game, loose or zipped, by the reader its name calls for; the stream of the rest; Check Size's lengths.
#include "builder/rom_source.h"

#include <algorithm>
#include <cstring>

#include "builder/archive_listing.h"
#include "builder/archive_reader.h"
#include "builder/cartridge.h"
#include "builder/loose_file_reader.h"
#include "builder/messages.h"
#include "builder/rom_folder.h"
#include "builder/source_reading.h"
#include "platform/deflate.h"
#include "platform/file_info.h"

namespace tolvmm {

namespace {

// Closes whatever source still holds before filling it, so one RomSource can serve game after
// game. Only a name ending in .NES, in either case, goes to the loose reader; everything else, a
// name without a dot included, is opened as an archive.
SourceResult open_game(const std::string& rompath, const std::string& name, RomSource& source, Reporter& reporter,
                       const ReadAdmission& admit, bool by_minizip) {
  close_source(source);
  source.name = name;
  source.path = rompath + name;
  // A copy rather than a reference to source.path: the reader may write to source, and resetting
  // it would change the path in use.
  const std::string path = source.path;
  return has_extension(name, ".NES") ? open_loose(path, source, reporter, admit)
                                     : open_archive(path, source, reporter, admit, by_minizip);
}

}  // namespace

SourceResult open_source(const std::string& rompath, const std::string& name, RomSource& source, Reporter& reporter,
                         const ReadAdmission& admit) {
  return open_game(rompath, name, source, reporter, admit, false);
}

SourceResult open_source_by_minizip(const std::string& rompath, const std::string& name, RomSource& source,
                                    Reporter& reporter, const ReadAdmission& admit) {
  return open_game(rompath, name, source, reporter, admit, true);
}

void close_source(RomSource& source) {
  if (source.file != nullptr) std::fclose(source.file);
  // Drops the closed FILE pointer along with the old name, position and member bytes, so nothing
  // stale carries into the next game.
  source = RomSource{};
}

std::size_t read_source(RomSource& source, unsigned char* buffer, std::size_t size) {
  if (source.position >= source.length) return 0;
  // The minimum is taken in 64 bits before narrowing, so a large remainder is not cut short. With
  // length 10000, position 8192 and size 4096, want is 1808.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, source.length - source.position));
  std::size_t got = 0;
  if (source.file != nullptr) {
    got = std::fread(buffer, 1, want, source.file);
  } else if (source.position < source.member.size()) {
    // The member may hold fewer bytes than length promises; past its end got stays 0.
    got = std::min<std::size_t>(want, source.member.size() - static_cast<std::size_t>(source.position));
    std::memcpy(buffer, source.member.data() + source.position, got);
  }
  // Advances by what was delivered, not by want. After a nonzero request, 0 with position still
  // below length means the data ran out early or the read failed.
  source.position += got;
  return got;
}

std::uint32_t crc32_after_header(const unsigned char* data, std::size_t size) {
  // Without this guard the unsigned subtraction below would wrap for data shorter than the header.
  if (size <= kInesHeaderSize) return 0;
  return platform::crc32_update(0, data + kInesHeaderSize, size - kInesHeaderSize);
}

// Reports nothing itself; measured_length later turns the outcome into log lines and skip events.
GameMeasure measure_game(const std::string& rompath, const std::string& name) {
  const std::string path = rompath + name;
  GameMeasure measure;
  if (has_extension(name, ".NES")) {
    if (platform::regular_file_length(path, measure.length)) measure.result = GameMeasure::Result::Measured;
    return measure;
  }
  const ArchiveListing listing = list_first_member(path, measure.length);
  measure.result = listing == ArchiveListing::Listed  ? GameMeasure::Result::Measured
                   : listing == ArchiveListing::Refused ? GameMeasure::Result::Refused
                                                        : GameMeasure::Result::Unlisted;
  return measure;
}

bool game_length(const std::string& rompath, const std::string& name, std::uint64_t& length, Reporter& reporter) {
  return measured_length(name, measure_game(rompath, name), length, reporter);
}

bool measured_length(const std::string& name, const GameMeasure& measure, std::uint64_t& length, Reporter& reporter) {
  if (measure.result == GameMeasure::Result::Refused) {
    log_message(reporter, kUnableToReadGame, name.c_str());
    skipped(name, SkipReason::Unreadable, reporter);
    return false;
  }
  if (measure.result == GameMeasure::Result::Unlisted) {
    skipped(name, SkipReason::ArchiveUnlisted, reporter);
    return false;
  }
  length = measure.length;
  // A game of exactly kCartridgeBytes passes. A larger one returns false with length already set,
  // unlike the two failures above, which leave it untouched.
  if (length > kCartridgeBytes) {
    log_message(reporter, kTooLarge, name.c_str());
    skipped(name, SkipReason::TooLarge, reporter);
    return false;
  }
  return true;
}

}  // namespace tolvmm

