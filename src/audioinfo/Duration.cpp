/*
 * Converts between a count of seconds and its colon-separated text. Both directions work on whole
 * numbers, and parsing accepts more than formatting produces.
 */
#include "Duration.h"

#include <QStringView>

namespace kw {

namespace {
// Minutes and seconds get one leading "0" when below 10.
void appendPart(QString& text, qint64 value) {
    text += QLatin1Char(':');
    if (value < 10) text += QLatin1Char('0');
    if (value >= 0 && value < 100) {
        if (value >= 10) text += QLatin1Char(static_cast<char>('0' + value / 10));
        text += QLatin1Char(static_cast<char>('0' + value % 10));
    } else {
        text += QString::number(value);
    }
}
}  // namespace

// Built in one string: a list fill formats a duration for every row.
QString FormatDuration(qint64 seconds) {
    const qint64 h = seconds / 3600;
    // For 45296, h is 12, m is 754 - 720 = 34 and s is 45296 - 45240 = 56.
    const qint64 m = seconds / 60 - h * 60;
    const qint64 s = seconds - (m * 60 + h * 3600);
    QString text = QString::number(h);
    // Room for two colons and two digits each of minutes and seconds.
    text.reserve(text.size() + 6);
    appendPart(text, m);
    appendPart(text, s);
    return text;
}

namespace {
// Spaces around a part are dropped; an empty part fails the conversion.
std::optional<qint64> parsePart(QStringView part) {
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}
}  // namespace

std::optional<qint64> ParseDuration(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    if (first < 0) return std::nullopt;
    const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0) return std::nullopt;
    const auto hours = parsePart(QStringView(text).left(first));
    const auto minutes = parsePart(QStringView(text).mid(first + 1, second - first - 1));
    // Takes everything after the second colon, so a third colon makes this part fail.
    const auto seconds = parsePart(QStringView(text).mid(second + 1));
    if (!hours || !minutes || !seconds) return std::nullopt;
    // Minutes and seconds are not limited to 59: "0:90:00" gives 5400.
    return *hours * 3600 + *minutes * 60 + *seconds;
}

}  // namespace kw
