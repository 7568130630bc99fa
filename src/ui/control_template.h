// The main window's layout as data: its caption and size, and every control in tab order, in dialog units.
#pragma once

#include <array>

#include "version.h"

namespace tolvmm {

// Controls without an identifier (the group boxes) carry this one.
inline constexpr int kNoId = -1;

enum class ControlKind {
  GroupBox,       // a frame with a title, never a tab stop
  LogField,       // the multi-line read-only log
  CheckBox,       // toggles one switch of the Settings
  PathField,      // one-line edit of one path field of the Settings
  PushButton,
  DefaultButton,  // a push button drawn as the default one
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  // The buttons' captions mark their mnemonic with "&" ("&Make Rom": Alt+M), as both toolkits read it; each letter is
  // used once in the window.
  const char* caption;
  int x, y, w, h;  // left, top, width, height in dialog units
};

struct WindowTemplate {
  const char* caption;
  int w, h;  // client size in dialog units
};

inline constexpr WindowTemplate kMainWindowTemplate = {"Tolvane Menu Maker v" TOLVMM_VERSION_SHORT " by Orvald", 406, 274};

// The run strip below every control of the template, which both windows add: the Games button, the cartridge's
// choices, the progress bar and Cancel, a row as high as a button with the template's margins, in dialog units.
struct DialogRect {
  int x, y, w, h;
};
inline constexpr DialogRect kCancelButtonRect = {348, 276, 54, 12};
inline constexpr DialogRect kGamesButtonRect = {6, 276, 44, 12};
// The cartridge's choices after it: the size's label and its list, then the split check box.
inline constexpr DialogRect kCartSizeLabelRect = {kGamesButtonRect.x + kGamesButtonRect.w + 4, 276, 36, 12};
inline constexpr DialogRect kCartSizeRect = {kCartSizeLabelRect.x + kCartSizeLabelRect.w + 2, 276, 38, 12};
inline constexpr DialogRect kSplitRect = {kCartSizeRect.x + kCartSizeRect.w + 4, 276, 34, 12};
inline constexpr DialogRect kProgressBarRect = {kSplitRect.x + kSplitRect.w + 4, 276,
                                                kCancelButtonRect.x - 6 - (kSplitRect.x + kSplitRect.w + 4), 12};
// The client height with the strip: its bottom and the template's bottom margin.
inline constexpr int kHeightWithRunStrip = kCancelButtonRect.y + kCancelButtonRect.h + 6;
static_assert(kProgressBarRect.y >= kMainWindowTemplate.h, "the strip lies below every control of the template");

// Identifiers of the controls that the window wires to the Settings and to the operations.
namespace control_id {
inline constexpr int kLog = 1000;
inline constexpr int kNumber = 1001;
inline constexpr int kShowSmall = 1002;
inline constexpr int kLookupName = 1003;
inline constexpr int kCleanList = 1004;
inline constexpr int kUseVars = 1005;
inline constexpr int kPadSize = 1006;
inline constexpr int kUseSplash = 1007;
inline constexpr int kRomPath = 1009;
inline constexpr int kRomPathBrowse = 1010;
inline constexpr int kCheckSize = 1011;
inline constexpr int kSplashFile = 1013;
inline constexpr int kSplashBrowse = 1014;
inline constexpr int kTolvane = 1015;
inline constexpr int kTolvaneBrowse = 1016;
inline constexpr int kRomFile = 1017;
inline constexpr int kRomFileBrowse = 1018;
inline constexpr int kVarsFile = 1019;
inline constexpr int kVarsBrowse = 1020;
inline constexpr int kCheckBad = 1025;
inline constexpr int kMakeRom = 1026;
inline constexpr int kClearLog = 1028;
inline constexpr int kSaveLog = 1029;
inline constexpr int kExit = 1030;
inline constexpr int kHelp = 1031;
inline constexpr int kListRoms = 1032;
inline constexpr int kListMenu = 1033;

// The control of each switch and each path field, in the order of the settings table (kSwitchFields, kPathFields).
inline constexpr std::array<int, 7> kSwitchIds = {kNumber,   kShowSmall, kLookupName, kCleanList,
                                                  kUseVars, kPadSize,   kUseSplash};
inline constexpr std::array<int, 5> kPathIds = {kRomPath, kTolvane, kRomFile, kVarsFile, kSplashFile};
}  // namespace control_id

// In template order, which is also the tab order.
extern const std::array<ControlTemplate, 38> kMainWindowControls;

}  // namespace tolvmm
