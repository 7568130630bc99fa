// The log messages that more than one action of the builder logs.
#pragma once

namespace tolvmm {

inline constexpr const char* kDone = "Done!\r\n";
inline constexpr const char* kNoRoms = "No roms found in dir\r\n";
inline constexpr const char* kTolvaneNotFound = "Tolvane file %s not found!\r\n";
inline constexpr const char* kSplashNotFound = "Splash file not found!\r\n";
// The last line of a run the front end cancelled.
inline constexpr const char* kCancelled = "Cancelled\r\n";

}  // namespace tolvmm
