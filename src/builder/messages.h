// The log messages that more than one action of the builder logs, and the words its problems are told in.
#pragma once

namespace tolvmm {

inline constexpr const char* kDone = "Done!\r\n";
inline constexpr const char* kNoRoms = "No roms found in dir\r\n";
inline constexpr const char* kTolvaneNotFound = "Tolvane file %s not found!\r\n";
inline constexpr const char* kSplashNotFound = "Splash file not found!\r\n";
// Make Rom's output, as configured.
inline constexpr const char* kErrorCreating = "Error creating %s file\r\n";
// A ROM that lost bytes on the way must never be announced as ready to flash.
inline constexpr const char* kErrorWriting = "Error writing %s file\r\n";
// The output as configured, then the role of the input it is ("the emulator image").
inline constexpr const char* kOutputIsInput = "Error creating %s file, it is %s\r\n";
// The last line of a run the front end cancelled.
inline constexpr const char* kCancelled = "Cancelled\r\n";

// What a run was doing when it met a problem, as the reporter's Problem names it.
inline constexpr const char* kCannotReadFolder = "cannot read folder";
inline constexpr const char* kCannotOpenEmulator = "cannot open emulator image";
inline constexpr const char* kCannotOpenSplash = "cannot open splash image";
inline constexpr const char* kCannotOpenList = "cannot open list";
inline constexpr const char* kCannotCreate = "cannot create";
inline constexpr const char* kCannotWrite = "cannot write";

}  // namespace tolvmm
