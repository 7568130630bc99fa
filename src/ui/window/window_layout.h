// The window's layout at any size: the template's at its own size, the log and the path fields taking the room added.
#pragma once

#include <QRect>
#include <QSize>

#include "ui/control_template.h"
#include "ui/window/dialog_units.h"

namespace tolvmm {

// The template's size, in pixels of the font's dialog units.
QSize design_size(DialogBaseUnits base);

// The window's smallest size: the template's, with the run strip below it (the progress bar and the Cancel button),
// so that no control of the template moves or is covered.
QSize window_minimum_size(DialogBaseUnits base);

// The run strip's controls, as control_rect places the template's: the bar widens, Cancel keeps to the right.
QRect progress_bar_rect(DialogBaseUnits base, QSize extra);
QRect cancel_button_rect(DialogBaseUnits base, QSize extra);
// The Games button, at the run strip's left.
QRect games_button_rect(DialogBaseUnits base, QSize extra);
// The cartridge's choices (kCartSizeLabelRect, kCartSizeRect, kSplitRect), after the Games button.
QRect strip_choice_rect(DialogRect design, DialogBaseUnits base, QSize extra);

// Where a control of the template stands when the window is larger than its design size by extra (pixels; negative
// parts count as none), by the rule of place_control (ui/control_layout.h): the log takes all of it, the path fields and
// their frames the extra width.
QRect control_rect(const ControlTemplate& control, DialogBaseUnits base, QSize extra);

}  // namespace tolvmm
