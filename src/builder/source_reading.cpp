// The skips both readers report, and an image in memory served as a source.
#include "builder/source_reading.h"

#include <algorithm>

#include "builder/messages.h"

namespace tolvmm {

namespace {

// Adding 3 and clearing the low two bits rounds up to a multiple of four: 5 gives 8, and 8 stays
// 8. The result must fit 32 bits, or the cast drops the high part.
std::uint32_t rounded_size(std::uint64_t length) {
  return static_cast<std::uint32_t>((length + 3) & ~std::uint64_t{3});
}

}  // namespace

SourceResult skipped(const std::string& name, SkipReason why, Reporter& reporter) {
  reporter.report(GameSkipped{name, why});
  return SourceResult::Skipped;
}

// Reports no event, so the caller sees the same result as for a reported skip.
SourceResult refused(RomSource& source) {
  close_source(source);
  return SourceResult::Skipped;
}

SourceResult skip_unreadable(RomSource& source, Reporter& reporter) {
  log_message(reporter, kUnableToReadGame, source.name.c_str());
  skipped(source.name, SkipReason::Unreadable, reporter);
  close_source(source);
  return SourceResult::Skipped;
}

SourceResult skip_too_large(RomSource& source, Reporter& reporter) {
  log_message(reporter, kTooLarge, source.name.c_str());
  skipped(source.name, SkipReason::TooLarge, reporter);
  close_source(source);
  return SourceResult::Skipped;
}

void serve_member(RomSource& source) {
  const ImageBytes& m = source.member;
  // The min keeps the copy inside an image shorter than the header; an empty one gives an empty
  // header.
  source.header.assign(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), kHeaderKept)));
  source.first_chunk.assign(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), kChunkSize)));
  source.length = m.size();
  source.size = rounded_size(m.size());
  // Starts past the bytes already in first_chunk, which is the end of the image when it fits one
  // chunk.
  source.position = source.first_chunk.size();
}

}  // namespace tolvmm
