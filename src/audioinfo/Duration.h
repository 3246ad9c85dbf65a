#pragma once

#include <QString>
#include <optional>

namespace kw {

// Whole seconds as H:MM:SS; hours are not limited and not padded (45296 -> "12:34:56").
QString FormatDuration(qint64 seconds);

// The reverse: hours before the first ":", minutes up to the second, seconds after it.
// Nothing when the text lacks two colons or a part is empty or not a number.
std::optional<qint64> ParseDuration(const QString& text);

}  // namespace kw
