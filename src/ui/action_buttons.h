// The action buttons both windows have: which action each one runs.
#pragma once

#include <optional>

#include "builder/run_action.h"
#include "ui/control_template.h"

namespace tolvmm::ui {

struct ActionButton {
  int button;
  Action action;
};
// The one table of the windows that maps a control to an action.
inline constexpr ActionButton kActionButtons[] = {
    {control_id::kListRoms, Action::ListRoms}, {control_id::kListMenu, Action::ListMenu},
    {control_id::kCheckBad, Action::CheckBad}, {control_id::kMakeRom, Action::MakeRom},
    {control_id::kCheckSize, Action::CheckSize},
};

// The action of the button of this identifier; none for any other control.
inline std::optional<Action> action_of(int button) {
  for (const ActionButton& b : kActionButtons)
    if (b.button == button) return b.action;
  return std::nullopt;
}

}  // namespace tolvmm::ui
