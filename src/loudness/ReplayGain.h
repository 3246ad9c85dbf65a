#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "formats/CodecKind.h"

namespace kw {

// ReplayGain 2.0 levels to −18 LUFS; Opus players take R128 gains relative to −23 LUFS.
inline constexpr double kReplayGainReference = -18.0;
inline constexpr double kR128Reference = -23.0;

// What a file's loudness fields are made of. A track or album without a loudness (silence)
// gets no gain field.
struct GainValues {
    std::optional<double> trackLoudness;
    double trackPeak = 0;
    std::optional<double> albumLoudness;
    std::optional<double> albumPeak;
};

// The fields a target takes: REPLAYGAIN_* for every format, R128_*_GAIN for Opus.
enum class GainTagStyle { ReplayGain, R128 };
GainTagStyle GainTagStyleOf(CodecKind kind);

// "-6.48 dB": two decimals, a point, no sign of its own for a positive gain.
QString GainText(double gainDb);
// "0.988831": linear, six decimals.
QString PeakText(double peak);
// The ReplayGain 2.0 gain of a loudness.
double ReplayGainOf(double loudness);
// The Q7.8 integer of an R128 gain to −23 LUFS, within what 16 bits hold.
int R128GainOf(double loudness);

// Every loudness field a file may carry, ours or another program's: all go before new
// values are written.
bool IsGainField(const QString& name);

// The fields of `values` in `style`, names upper case.
QMap<QString, QStringList> GainFields(GainTagStyle style, const GainValues& values);

// Puts the fields of `values` into `fields` in place of every loudness field they held.
void ReplaceGainFields(QMap<QString, QStringList>& fields, GainTagStyle style,
                       const GainValues& values);

}  // namespace kw
