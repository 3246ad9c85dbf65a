#include "Duration.h"

#include <QStringView>

namespace kw {

QString FormatDuration(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 - h * 60;
    const qint64 s = seconds - (m * 60 + h * 3600);
    QString text = QString::number(h) + QLatin1Char(':');
    if (m < 10) text += QLatin1Char('0');
    text += QString::number(m) + QLatin1Char(':');
    if (s < 10) text += QLatin1Char('0');
    text += QString::number(s);
    return text;
}

namespace {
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
    const auto seconds = parsePart(QStringView(text).mid(second + 1));
    if (!hours || !minutes || !seconds) return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *seconds;
}

}  // namespace kw
