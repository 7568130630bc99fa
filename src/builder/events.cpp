// The names of the skip reasons and alert kinds.
#include "builder/events.h"

namespace tolvmm {

const char* skip_reason_name(SkipReason why) {
  // Without a default label, a compiler that checks enum switches can point out a reason added
  // without a name here.
  switch (why) {
    case SkipReason::Unreadable: return "unreadable";
    case SkipReason::TooLarge: return "too_large";
    case SkipReason::OutOfMemory: return "out_of_memory";
    case SkipReason::ArchiveUnlisted: return "archive_unlisted";
    case SkipReason::NotInes: return "not_ines";
  }
  return "unknown";
}

const char* alert_kind_name(AlertKind kind) {
  switch (kind) {
    case AlertKind::UnknownRom: return "unknown_rom";
    case AlertKind::BadDump: return "bad_dump";
    case AlertKind::OverDump: return "over_dump";
    case AlertKind::UnsupportedMapper: return "unsupported_mapper";
  }
  // Reached only by a value outside the cases above; the result is a string literal, never null.
  return "unknown";
}

}  // namespace tolvmm
