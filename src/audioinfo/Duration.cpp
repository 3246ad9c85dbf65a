#include "Duration.h"

#include <QStringView>
#include <charconv>

namespace kw {

// Written into one character buffer: a list fill formats a duration for every row.
QString FormatDuration(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 - h * 60;
    const qint64 s = seconds - (m * 60 + h * 3600);
    char buffer[64];
    char* end = buffer + sizeof buffer;
    char* at = std::to_chars(buffer, end, h).ptr;
    *at++ = ':';
    if (m < 10) *at++ = '0';
    at = std::to_chars(at, end, m).ptr;
    *at++ = ':';
    if (s < 10) *at++ = '0';
    at = std::to_chars(at, end, s).ptr;
    return QString::fromLatin1(buffer, at - buffer);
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
