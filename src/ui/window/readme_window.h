// The readme shown in a window of its own, for a desktop that has no program to open it with.
#pragma once

#include <QString>

class QWidget;

namespace tolvmm {

// Its object name, by which the tests find it.
inline constexpr const char* kReadmeWindowName = "readme";

// Opens a read-only window (owned by owner, which may be null) that shows the text file at path; it deletes itself when
// closed. Returns the window.
QWidget* show_readme_window(const QString& path, QWidget* owner);

}  // namespace tolvmm
