#pragma once

#include <QString>

namespace kw {

// A number the way the user's locale writes it, rounded half-even to `decimals`, without
// trailing zeros and without grouping (12.0 -> "12", 1.5 -> "1,5" in German, never "-0").
QString LocaleNumberText(double value, int decimals);

// Tenths as their shortest decimal form: 65 -> "6.5", 60 -> "6", -5 -> "-0.5".
QString TenthsText(int tenths, const QString& decimalPoint);

}  // namespace kw
