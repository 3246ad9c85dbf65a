#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>
#include <optional>

namespace kw {

// Every conversion of a real number to a whole number rounds to nearest with exact halves
// going to the even neighbour; nearbyint does that in the default rounding mode.
inline double roundHalfEven(double value) { return std::nearbyint(value); }

// Rounds half-even to one decimal (39.0625 -> 39.1, 0.25 -> 0.2).
inline double roundHalfEven1(double value) { return std::nearbyint(value * 10.0) / 10.0; }

// The rounded value when it fits a 32-bit signed integer; nothing for an overflow or a NaN,
// which callers treat as "the value does not fit" and stop.
inline std::optional<qint32> roundToInt32(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(std::numeric_limits<qint32>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<qint32>::max())) {
        return std::nullopt;
    }
    return static_cast<qint32>(rounded);
}

// Quotient as a real number; nothing when the divisor is 0 (a division that cannot be made).
inline std::optional<double> divide(double numerator, double divisor) {
    if (divisor == 0.0) return std::nullopt;
    return numerator / divisor;
}

}  // namespace kw
