#include "ReplayGain.h"

#include <algorithm>
#include <cmath>

namespace kw {

GainTagStyle GainTagStyleOf(CodecKind kind) {
    // Opus players read R128 gains relative to -23 LUFS; every other format ReplayGain fields.
    return kind == CodecKind::Opus ? GainTagStyle::R128 : GainTagStyle::ReplayGain;
}

QString GainText(double gainDb) {
    QString text = QString::number(gainDb, 'f', 2);
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text + QStringLiteral(" dB");
}

QString PeakText(double peak) { return QString::number(peak, 'f', 6); }

double ReplayGainOf(double loudness) { return kReplayGainReference - loudness; }

int R128GainOf(double loudness) {
    const double q = std::nearbyint((kR128Reference - loudness) * 256.0);
    return static_cast<int>(std::clamp(q, -32768.0, 32767.0));
}

bool IsGainField(const QString& name) {
    const QString upper = name.toUpper();
    return upper.startsWith(QLatin1String("REPLAYGAIN_")) ||
           upper == QLatin1String("R128_TRACK_GAIN") || upper == QLatin1String("R128_ALBUM_GAIN");
}

QMap<QString, QStringList> GainFields(GainTagStyle style, const GainValues& values) {
    QMap<QString, QStringList> fields;
    if (style == GainTagStyle::R128) {
        if (values.trackLoudness)
            fields.insert("R128_TRACK_GAIN", {QString::number(R128GainOf(*values.trackLoudness))});
        if (values.albumLoudness)
            fields.insert("R128_ALBUM_GAIN", {QString::number(R128GainOf(*values.albumLoudness))});
        return fields;
    }
    if (values.trackLoudness) {
        fields.insert("REPLAYGAIN_TRACK_GAIN", {GainText(ReplayGainOf(*values.trackLoudness))});
        fields.insert("REPLAYGAIN_TRACK_PEAK", {PeakText(values.trackPeak)});
    }
    if (values.albumLoudness) {
        fields.insert("REPLAYGAIN_ALBUM_GAIN", {GainText(ReplayGainOf(*values.albumLoudness))});
        fields.insert("REPLAYGAIN_ALBUM_PEAK",
                      {PeakText(values.albumPeak.value_or(values.trackPeak))});
    }
    return fields;
}

void ReplaceGainFields(QMap<QString, QStringList>& fields, GainTagStyle style,
                       const GainValues& values) {
    for (auto it = fields.begin(); it != fields.end();) {
        if (IsGainField(it.key()))
            it = fields.erase(it);
        else
            ++it;
    }
    const QMap<QString, QStringList> gains = GainFields(style, values);
    for (auto it = gains.begin(); it != gains.end(); ++it) fields.insert(it.key(), it.value());
}

}  // namespace kw
