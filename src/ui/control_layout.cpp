// The layout rule of both windows: which controls of the template grow with the window, and which move.
#include "ui/control_layout.h"

#include <algorithm>

namespace tolvmm {

namespace {

// In dialog units of the template. The log's frame spans this band from the top; everything that starts at or below
// its bottom moves down when the window is taller.
constexpr int kLogBottom = 108;
// The Paths frame starts here: below it the extra width goes to the path fields.
constexpr int kPathsTop = 150;
// The right-hand column: the switches and the log buttons beside the log, the right column of path frames below it.
constexpr int kRightColumn = 204;

bool is_log_area(const ControlTemplate& c) { return c.y < kLogBottom && c.x < kRightColumn; }

PixelRect moved(PixelRect r, int dx, int dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }

}  // namespace

PixelRect place_control(const ControlTemplate& c, PixelRect r, ExtraRoom extra) {
  const int dw = std::max(extra.w, 0);
  const int dh = std::max(extra.h, 0);
  if (is_log_area(c)) return {r.x, r.y, r.w + dw, r.h + dh};
  if (c.y >= kLogBottom) r = moved(r, 0, dh);
  if (c.y < kPathsTop) return c.x >= kRightColumn ? moved(r, dw, 0) : r;

  // The Paths frame spans both columns.
  if (c.x < kRightColumn && c.x + c.w > kRightColumn) return {r.x, r.y, r.w + dw, r.h};
  // The left column takes half the extra width (rounded down), the right column the rest and moves by the left's.
  const bool right = c.x >= kRightColumn;
  const int offset = right ? dw / 2 : 0;
  const int growth = right ? dw - dw / 2 : dw / 2;
  const bool stretches = c.kind == ControlKind::GroupBox || c.kind == ControlKind::PathField;
  if (stretches) return {r.x + offset, r.y, r.w + growth, r.h};
  return moved(r, offset + growth, 0);
}

PixelRect place_progress_bar(PixelRect design, ExtraRoom extra) {
  return {design.x, design.y + std::max(extra.h, 0), design.w + std::max(extra.w, 0), design.h};
}

PixelRect place_games_button(PixelRect design, ExtraRoom extra) { return moved(design, 0, std::max(extra.h, 0)); }

PixelRect place_cancel_button(PixelRect design, ExtraRoom extra) {
  return moved(design, std::max(extra.w, 0), std::max(extra.h, 0));
}

}  // namespace tolvmm
