#pragma once

#include <QString>

namespace kw {

// A coder's error stream as a terminal would have left it on the screen: progress written
// over itself with carriage returns, backspaces, "erase line" and "cursor up" sequences (lame
// redraws its bar and histogram three lines at a time) keeps only its last state, and other
// control characters are dropped. The blanks a coder writes to clear the rest of its last line
// are gone from the tail the platform keeps (it is trimmed), so when the stream does not end
// in a line end, that line ends where the writing stopped. Lines are joined by '\n';
// trailing blanks and empty last lines are cut.
QString TerminalText(const QString& stream);

}  // namespace kw
