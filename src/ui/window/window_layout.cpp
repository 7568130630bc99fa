// The window's layout: the template's rectangles, moved or stretched by the room beyond the design size.
#include "ui/window/window_layout.h"

#include <algorithm>

namespace tolvmm {

namespace {

// In dialog units of the template. The log's frame spans this band from the top; everything that starts at or below its
// bottom moves down when the window is taller.
constexpr int kLogBottom = 108;
// The right-hand column (the switches, the log buttons, the right half of the paths): it moves right when the window
// is wider.
constexpr int kRightColumn = 204;
// Frames that start left of the right-hand column and reach the window's right margin widen with the window.
constexpr int kRightMargin = 396;

bool is_log_area(const ControlTemplate& c) { return c.y < kLogBottom && c.x < kRightColumn; }

}  // namespace

QSize window_minimum_size(DialogBaseUnits base) {
  return {dialog_x_to_pixels(kMainWindowTemplate.w, base),
          dialog_y_to_pixels(kHeightWithRunStrip, base)};
}

QRect progress_bar_rect(DialogBaseUnits base, QSize extra) {
  QRect r = dialog_rect_to_pixels(kProgressBarRect.x, kProgressBarRect.y, kProgressBarRect.w, kProgressBarRect.h, base);
  return r.translated(0, std::max(extra.height(), 0)).adjusted(0, 0, std::max(extra.width(), 0), 0);
}

QRect cancel_button_rect(DialogBaseUnits base, QSize extra) {
  return dialog_rect_to_pixels(kCancelButtonRect.x, kCancelButtonRect.y, kCancelButtonRect.w, kCancelButtonRect.h, base)
      .translated(std::max(extra.width(), 0), std::max(extra.height(), 0));
}

QSize design_size(DialogBaseUnits base) {
  return {dialog_x_to_pixels(kMainWindowTemplate.w, base), dialog_y_to_pixels(kMainWindowTemplate.h, base)};
}

QRect control_rect(const ControlTemplate& c, DialogBaseUnits base, QSize extra) {
  const int dw = std::max(extra.width(), 0);
  const int dh = std::max(extra.height(), 0);
  QRect r = dialog_rect_to_pixels(c.x, c.y, c.w, c.h, base);
  if (is_log_area(c)) {
    r.setSize(r.size() + QSize(dw, dh));
    return r;
  }
  if (c.y >= kLogBottom) r.translate(0, dh);
  if (c.x >= kRightColumn) {
    r.translate(dw, 0);
  } else if (c.x + c.w >= kRightMargin) {
    r.setWidth(r.width() + dw);
  }
  return r;
}

}  // namespace tolvmm
