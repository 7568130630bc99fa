// Identifiers of the program's Windows resources, shared by the resource script and the code.
#pragma once

#define TOLVMMW_ICON_ID 1

#ifndef RC_INVOKED
namespace tolvmm::win32 {
inline constexpr int kIconId = TOLVMMW_ICON_ID;
}  // namespace tolvmm::win32
#endif
