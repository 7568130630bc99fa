// The main window's controls, in template order: the order they are created, stacked and tabbed through.
#include "ui/control_template.h"

#include "settings/setting_fields.h"

namespace tolvmm {

using tolvmm::path_field;
using tolvmm::Settings;
using tolvmm::switch_field;

using enum ControlKind;
using namespace control_id;

// Lays out the main window as one constant table, a row per control giving id, kind, caption and a
// rectangle in dialog units. The switch and path-frame captions come from the settings tables
// through member pointers, so each wording has a single source. Frames are rows like the controls
// they surround, and nothing but the numbers ties them together: the field at 18 is 168 wide and
// ends at 186, where its ".." button starts, and its frame at 12 ends at 204, where the next
// column begins. Moving a row changes the tab order, and adding one means raising 38 here and in
// the header.
const std::array<ControlTemplate, 38> kMainWindowControls = {{
    {kNoId, GroupBox, "Output Log", 6, 6, 288, 102},
    {kLog, LogField, "", 12, 18, 276, 84},
    {kNoId, GroupBox, "Options", 294, 6, 108, 102},
    {kNumber, CheckBox, switch_field(&Settings::number).caption, 300, 18, 96, 12},
    {kShowSmall, CheckBox, switch_field(&Settings::showsmall).caption, 300, 30, 84, 12},
    {kLookupName, CheckBox, switch_field(&Settings::lookupname).caption, 300, 42, 96, 12},
    {kCleanList, CheckBox, switch_field(&Settings::cleanlist).caption, 300, 54, 78, 12},
    {kUseVars, CheckBox, switch_field(&Settings::usevars).caption, 300, 66, 78, 12},
    {kPadSize, CheckBox, switch_field(&Settings::padsize).caption, 300, 78, 66, 12},
    {kUseSplash, CheckBox, switch_field(&Settings::usesplash).caption, 300, 90, 84, 12},
    {kNoId, GroupBox, "Paths", 6, 150, 396, 120},
    {kNoId, GroupBox, path_field(&Settings::rompath).caption, 12, 162, 192, 30},
    {kRomPath, PathField, "", 18, 174, 168, 12},
    {kRomPathBrowse, PushButton, "..", 186, 174, 12, 12},
    {kNoId, GroupBox, path_field(&Settings::splashfile).caption, 204, 162, 192, 30},
    {kSplashFile, PathField, "", 210, 174, 168, 12},
    {kSplashBrowse, PushButton, "..", 378, 174, 12, 12},
    {kNoId, GroupBox, path_field(&Settings::emulator_image).caption, 12, 198, 192, 30},
    {kTolvane, PathField, "", 18, 210, 168, 12},
    {kTolvaneBrowse, PushButton, "..", 186, 210, 12, 12},
    {kNoId, GroupBox, path_field(&Settings::romfile).caption, 204, 198, 192, 30},
    {kRomFile, PathField, "", 210, 210, 168, 12},
    {kRomFileBrowse, PushButton, "..", 378, 210, 12, 12},
    {kNoId, GroupBox, path_field(&Settings::varsfile).caption, 12, 234, 192, 30},
    {kVarsFile, PathField, "", 18, 246, 168, 12},
    {kVarsBrowse, PushButton, "..", 186, 246, 12, 12},
    {kCheckSize, PushButton, "Check Si&ze", 12, 126, 54, 12},
    {kCheckBad, PushButton, "Check &Bad", 72, 126, 54, 12},
    {kMakeRom, DefaultButton, "&Make Rom", 216, 246, 54, 12},
    {kNoId, GroupBox, "Actions", 6, 114, 246, 30},
    {kClearLog, PushButton, "&Clear Log", 282, 126, 54, 12},
    {kSaveLog, PushButton, "&Save Log", 342, 126, 54, 12},
    {kNoId, GroupBox, "Commands", 210, 234, 186, 30},
    {kExit, PushButton, "E&xit", 336, 246, 54, 12},
    {kListRoms, PushButton, "List &Roms", 192, 126, 54, 12},
    {kNoId, GroupBox, "Log Options", 276, 114, 126, 30},
    {kListMenu, PushButton, "&List Menu", 132, 126, 54, 12},
    {kHelp, PushButton, "&Help", 276, 246, 54, 12},
}};

}  // namespace tolvmm
