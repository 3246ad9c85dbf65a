#include "AudioFileInfo.h"

#include <QLocale>

#include "Duration.h"
#include "Rounding.h"

namespace kw {

namespace {
QString numberText(const std::optional<qint32>& value) {
    return value ? QString::number(*value) : QString();
}
}  // namespace

QString AudioFileInfo::sizeText() const { return numberText(sizeKb); }

QString AudioFileInfo::durationText() const {
    return durationSeconds ? FormatDuration(*durationSeconds) : QString();
}

QString AudioFileInfo::bitrateText() const {
    if (!bitrateKbps) return {};
    const QString number = QString::number(*bitrateKbps);
    return bitrateApproximate ? QLatin1Char('~') + number : number;
}

QString AudioFileInfo::sampleRateText() const { return numberText(sampleRateHz); }

QStringList AudioFileInfo::cells() const {
    return {fileName,      sizeText(),       durationText(),
            bitrateText(), sampleRateText(), channelCellText()};
}

qint32 SizeKbFromLength(quint64 lengthBytes) {
    // Lengths beyond 2 TiB do not fit the field; they show the largest value instead.
    return roundToInt32(static_cast<double>(lengthBytes) / 1024.0)
        .value_or(std::numeric_limits<qint32>::max());
}

double FileKilobits(quint64 lengthBytes) {
    return roundHalfEven(static_cast<double>(lengthBytes) * 8.0 / 1000.0);
}

std::optional<qint32> ReadBitrateCell(const QString& text) {
    const QStringView digits =
        text.startsWith(QLatin1Char('~')) ? QStringView(text).mid(1) : QStringView(text);
    bool ok = false;
    const qint32 value = digits.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Cells the probes write are plain integers; reading those without a locale keeps totals
// and statistics over long lists fast. Anything else is read the locale's way.
std::optional<double> ReadNumberCell(const QString& text) {
    bool ok = false;
    const int whole = QStringView(text).toInt(&ok);
    if (ok) return whole;
    const double value = QLocale().toDouble(text, &ok);
    if (ok) return value;
    const double plain = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return plain;
}

}  // namespace kw
