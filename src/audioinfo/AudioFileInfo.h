#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kw {

// The facts of one audio file. Every fact but the name may be absent (a probe that stopped
// half-way); an absent fact shows as an empty cell.
struct AudioFileInfo {
    QString fileName;
    std::optional<qint32> sizeKb;
    std::optional<qint32> durationSeconds;
    std::optional<qint32> bitrateKbps;
    bool bitrateApproximate = false;
    std::optional<qint32> sampleRateHz;
    std::optional<QString> channelText;
    // Samples per channel, where the header gives them exactly (FLAC, TTA, a WAV file's
    // "data" chunk). No cell shows it: the tracks of a CUE sheet end where the image ends.
    std::optional<quint64> sampleCount{};
    // The rate the encoder was given, for a format that decodes at a rate of its own (Opus,
    // always 48 kHz); the row's tooltip shows it.
    std::optional<qint32> inputSampleRateHz{};

    // Cell texts of the list columns 2 to 6 (size, duration, bitrate, sampling, channel).
    QString sizeText() const;
    QString durationText() const;
    QString bitrateText() const;
    QString sampleRateText() const;
    QString channelCellText() const { return channelText.value_or(QString()); }
    // All six cells, the name first.
    QStringList cells() const;

    bool operator==(const AudioFileInfo&) const = default;
};

// File length in bytes / 1024, rounded half-even (2560 bytes -> 2).
qint32 SizeKbFromLength(quint64 lengthBytes);
// File length in kilobits of 1000 bits, rounded half-even, for any length.
double FileKilobits(quint64 lengthBytes);

// The bitrate cell read back: one leading "~" dropped, the rest an integer.
std::optional<qint32> ReadBitrateCell(const QString& text);
// A cell read as a number (size and sample-rate cells); nothing when empty or not a number.
std::optional<double> ReadNumberCell(const QString& text);

}  // namespace kw
