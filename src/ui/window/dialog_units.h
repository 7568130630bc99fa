// Dialog units: layout positions that scale with the window's font, turned into pixels.
#pragma once

#include <QFont>
#include <QRect>

namespace tolvmm {

// Pixels of the font's average character width and of its height: four horizontal and eight vertical dialog
// units respectively.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};

// The usual rule: the average width of the 52 Latin letters, rounded, and the font's height.
DialogBaseUnits base_units_of(const QFont& font);

// value * numerator / denominator rounded to the nearest whole number, halves away from zero.
int mul_div(int value, int numerator, int denominator);

int dialog_x_to_pixels(int units, DialogBaseUnits base);
int dialog_y_to_pixels(int units, DialogBaseUnits base);
// Left, top, width and height each converted on their own, as a dialog template is.
QRect dialog_rect_to_pixels(int x, int y, int w, int h, DialogBaseUnits base);

}  // namespace tolvmm
