// What the loose-file reader and the archive reader share: the messages of a skipped game, and an image in memory
// served as a source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "builder/reporter.h"
#include "builder/rom_source.h"

namespace tolvmm {

inline constexpr const char* kNotEnoughMemory = "NOT ENOUGH MEMORY TO DECOMPRESS ROM\r\n";
// A game whose image cannot be read whole would go into the menu cut short, or not at all without a word.
inline constexpr const char* kUnableToReadGame = "Unable to read %s, skipping\r\n";
// No cartridge holds a game longer than kCartridgeBytes: it is skipped before it is read.
inline constexpr const char* kTooLarge = "%s is too large for a menu ROM, skipping\r\n";

inline constexpr std::size_t kInesHeaderSize = 16;
// The largest read of a loose file, and of an archive member, in one call.
inline constexpr unsigned kMemberReadStep = 1u << 20;

// The skip reported as an event; the message, if the reason has one, is logged by the caller first.
SourceResult skipped(const std::string& name, SkipReason why, Reporter& reporter);
// The opening stopped by its admission: a run that is ending, which says nothing more of this game.
SourceResult refused(RomSource& source);
// The game's "Unable to read" or "too large" message and its skip; the source is closed.
SourceResult skip_unreadable(RomSource& source, Reporter& reporter);
SourceResult skip_too_large(RomSource& source, Reporter& reporter);

// The image is in memory: the header, the first chunk and the rest are served from it.
void serve_member(RomSource& source);

}  // namespace tolvmm
