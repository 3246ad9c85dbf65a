/*
 * Formats numbers for display without needless zeros, either by the user's locale or with a
 * decimal point the caller supplies.
 */
#include "NumberText.h"

#include <QLocale>
#include <cstdlib>

#include "Rounding.h"

namespace kw {

QString LocaleNumberText(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i) scale *= 10.0;
    QString text = locale.toString(roundHalfEven(value * scale) / scale, 'f', decimals);
    // Whole numbers skip the trimming, which would cut "100" down to "1".
    if (decimals > 0) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero)) text.chop(zero.size());
        if (text.endsWith(locale.decimalPoint())) text.chop(locale.decimalPoint().size());
    }
    if (text == locale.negativeSign() + locale.zeroDigit()) text = locale.zeroDigit();
    return text;
}

QString TenthsText(int tenths, const QString& decimalPoint) {
    const qint64 magnitude = std::llabs(static_cast<qint64>(tenths));
    // The sign is written separately because the integer division drops it: -5 gives magnitude 5,
    // whole part 0 and tenth 5.
    QString text = tenths < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10);
    if (magnitude % 10 != 0) text += decimalPoint + QString::number(magnitude % 10);
    return text;
}

}  // namespace kw
