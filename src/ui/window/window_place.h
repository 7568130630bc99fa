// Where the window stood and how large it was when it closed, kept for the next start.
#pragma once

class QWidget;

namespace tolvmm {

// The place is kept with Qt's settings in the user's configuration folder (tolvmm/window.ini), not in the settings file:
// that file's keys are fixed, and a key it does not know would be dropped by the next save of another program.

// Moves and sizes the window as it was stored; a stored place that lies on no screen any more (a monitor unplugged) is
// not used, nor a size below the window's minimum. False when nothing usable was stored.
bool restore_window_place(QWidget& window);

// Stores the window's position and size.
void store_window_place(const QWidget& window);

}  // namespace tolvmm
