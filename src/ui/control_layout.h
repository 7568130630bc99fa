// The main window's layout at any size, for both windows: the template's rectangles, stretched or moved by the room
// the user adds beyond the design size.
#pragma once

#include "ui/control_template.h"

namespace tolvmm {

// A rectangle in pixels of the window's client area: left, top, width, height.
struct PixelRect {
  int x, y, w, h;
  bool operator==(const PixelRect&) const = default;
};

// How much larger than the design size (with the run strip) the client area is, in pixels; a negative part counts as
// none, so that at the smallest size every control is where the template puts it.
struct ExtraRoom {
  int w = 0;
  int h = 0;
};

// Where a control of the template stands, given its rectangle at the design size (the template's dialog units in the
// window's pixels). The log and its frame take the extra height and width; what lies right of the log moves right,
// what lies below it moves down. In the Paths frame the extra width goes to the path fields: each of the two columns of
// path frames takes half, the fields and their frames widen with their column, and the buttons keep to its right edge
// (the ".." beside their field, Make Rom, Help and Exit in the Commands frame, which widens like a path frame).
PixelRect place_control(const ControlTemplate& control, PixelRect design, ExtraRoom extra);

// The run strip below the template: the progress bar spans the window's width between the Games button, which keeps to
// its left, and Cancel, which keeps to its right.
PixelRect place_progress_bar(PixelRect design, ExtraRoom extra);
PixelRect place_cancel_button(PixelRect design, ExtraRoom extra);
PixelRect place_games_button(PixelRect design, ExtraRoom extra);
// The cartridge's choices between the Games button and the bar move down with the strip, as the button does.
inline PixelRect place_cart_choice(PixelRect design, ExtraRoom extra) { return place_games_button(design, extra); }

}  // namespace tolvmm
