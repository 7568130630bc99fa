// Finding a setting's entry in the table.
#include "settings/setting_fields.h"

namespace tolvmm {

const char* setting_key(const SettingChange& change) {
  for (const SwitchField& s : kSwitchFields)
    if (s.member == change.switch_field) return s.key;
  for (const PathField& p : kPathFields)
    if (p.member == change.path_field) return p.key;
  return "";
}

}  // namespace tolvmm
