// The window's layout: the template's rectangles in the font's pixels, placed by the rule both windows share.
#include "ui/window/window_layout.h"

#include "ui/control_layout.h"

namespace tolvmm {

namespace {

// Reads width() and height() instead of right() and bottom(), which in a QRect lie one pixel short
// of the far edge.
PixelRect pixels_of(int x, int y, int w, int h, DialogBaseUnits base) {
  const QRect r = dialog_rect_to_pixels(x, y, w, h, base);
  return {r.x(), r.y(), r.width(), r.height()};
}

PixelRect pixels_of(DialogRect r, DialogBaseUnits base) { return pixels_of(r.x, r.y, r.w, r.h, base); }

QRect qt_rect(PixelRect r) { return {r.x, r.y, r.w, r.h}; }

// Negative parts pass through with their sign; nothing is clamped here.
ExtraRoom room_of(QSize extra) { return {extra.width(), extra.height()}; }

}  // namespace

// Differs from design_size in the height alone: both take the template's width.
QSize window_minimum_size(DialogBaseUnits base) {
  return {dialog_x_to_pixels(kMainWindowTemplate.w, base), dialog_y_to_pixels(kHeightWithRunStrip, base)};
}

QRect games_button_rect(DialogBaseUnits base, QSize extra) {
  return qt_rect(place_games_button(pixels_of(kGamesButtonRect, base), room_of(extra)));
}

// design is in dialog units and extra in pixels, so the rectangle is scaled before the room is
// added.
QRect strip_choice_rect(DialogRect design, DialogBaseUnits base, QSize extra) {
  return qt_rect(place_cart_choice(pixels_of(design, base), room_of(extra)));
}

QRect progress_bar_rect(DialogBaseUnits base, QSize extra) {
  return qt_rect(place_progress_bar(pixels_of(kProgressBarRect, base), room_of(extra)));
}

QRect cancel_button_rect(DialogBaseUnits base, QSize extra) {
  return qt_rect(place_cancel_button(pixels_of(kCancelButtonRect, base), room_of(extra)));
}

QSize design_size(DialogBaseUnits base) {
  return {dialog_x_to_pixels(kMainWindowTemplate.w, base), dialog_y_to_pixels(kMainWindowTemplate.h, base)};
}

// The template goes along with its scaled rectangle because the share of extra a control gets
// depends on which control it is.
QRect control_rect(const ControlTemplate& c, DialogBaseUnits base, QSize extra) {
  return qt_rect(place_control(c, pixels_of(c.x, c.y, c.w, c.h, base), room_of(extra)));
}

}  // namespace tolvmm
