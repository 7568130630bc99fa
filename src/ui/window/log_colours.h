// Which log lines the log field shows in a colour of their own: the alerts of Check Bad and the errors.
#pragma once

#include <QColor>
#include <string_view>

namespace tolvmm {

enum class LineKind { Plain, Alert, Error };

// The kind of one log line, with or without its line end. Lines are told by the whole shape of the message, so a game
// whose file name only resembles a message is listed plain.
LineKind line_kind(std::string_view line);

// The colour the field shows a line of the kind in; Plain has none (the field's own text colour).
QColor line_colour(LineKind kind);

}  // namespace tolvmm
