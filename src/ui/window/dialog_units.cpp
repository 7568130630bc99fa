// Dialog units turned into pixels from the metrics of the window's font.
#include "ui/window/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <cstdlib>

namespace tolvmm {

// Measures a font once into a pair of base pixel sizes, then scales dialog units by that pair,
// across by quarters of the width and down by eighths of the height. Every conversion goes through
// mul_div, so positions and sizes round alike.
DialogBaseUnits base_units_of(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average of 52 letters, rounded to the nearest pixel: (sum / 26 + 1) / 2.
  return {(letters / 26 + 1) / 2, metrics.height()};
}

int mul_div(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  // Widened to 64 bits before multiplying, so two large ints cannot overflow.
  const long long product = static_cast<long long>(value) * numerator;
  // Adding half the divisor to the magnitude makes the truncating division round: 7 units at base
  // 6 give 42, and (42 + 2) / 4 = 11; -7 units give -11.
  const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int dialog_x_to_pixels(int units, DialogBaseUnits base) { return mul_div(units, base.x, 4); }

int dialog_y_to_pixels(int units, DialogBaseUnits base) { return mul_div(units, base.y, 8); }

QRect dialog_rect_to_pixels(int x, int y, int w, int h, DialogBaseUnits base) {
  return QRect(dialog_x_to_pixels(x, base), dialog_y_to_pixels(y, base), dialog_x_to_pixels(w, base),
               dialog_y_to_pixels(h, base));
}

}  // namespace tolvmm
