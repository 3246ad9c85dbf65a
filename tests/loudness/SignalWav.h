#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace kw::test {

// Test signals made sample by sample, and the WAV bytes that carry them.
struct Signal {
    int channels = 2;
    int rate = 48000;
    std::vector<float> samples;  // interleaved
};

// A sine of `hz` at `dbfs` (of its peak) on each channel in `levels` (no value: silent),
// `seconds` long, starting at `phase`.
inline Signal Sines(const std::vector<std::optional<double>>& levels, double hz, double seconds,
                    int rate = 48000, double phase = 0) {
    Signal s;
    s.channels = static_cast<int>(levels.size());
    s.rate = rate;
    const auto frames = static_cast<size_t>(seconds * rate);
    s.samples.resize(frames * levels.size());
    for (size_t i = 0; i < frames; ++i) {
        const double v =
            std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase);
        for (size_t c = 0; c < levels.size(); ++c)
            s.samples[i * levels.size() + c] =
                levels[c] ? static_cast<float>(v * std::pow(10.0, *levels[c] / 20.0)) : 0.0f;
    }
    return s;
}

inline Signal Stereo(double dbfs, double hz, double seconds) {
    return Sines({dbfs, dbfs}, hz, seconds);
}

inline Signal Joined(const Signal& a, const Signal& b) {
    Signal s = a;
    s.samples.insert(s.samples.end(), b.samples.begin(), b.samples.end());
    return s;
}

// PCM of 16 or 24 bits, or 32-bit float; `streamed` leaves the data size at 0, as a coder
// writing to a pipe does.
inline QByteArray WavOf(const Signal& s, int bits = 16, bool isFloat = false,
                        bool streamed = false) {
    const int bytes = bits / 8;
    QByteArray data;
    data.reserve(static_cast<qsizetype>(s.samples.size()) * bytes);
    for (const float v : s.samples) {
        if (isFloat) {
            char b[4];
            qToLittleEndian(v, b);
            data.append(b, 4);
            continue;
        }
        const double full = bits == 16 ? 32767.0 : 8388607.0;
        const auto q = static_cast<qint32>(std::lround(std::clamp<double>(v, -1, 1) * full));
        char b[4];
        qToLittleEndian(q, b);
        data.append(b, bytes);
    }
    auto le = [](auto value) {
        char b[sizeof(value)];
        qToLittleEndian(value, b);
        return QByteArray(b, sizeof(value));
    };
    QByteArray wav = "RIFF" + le(quint32(36 + data.size())) + "WAVEfmt " + le(quint32(16)) +
                     le(quint16(isFloat ? 3 : 1)) + le(quint16(s.channels)) + le(quint32(s.rate)) +
                     le(quint32(s.rate * s.channels * bytes)) + le(quint16(s.channels * bytes)) +
                     le(quint16(bits)) + "data" + le(quint32(streamed ? 0 : data.size()));
    return wav + data;
}

}  // namespace kw::test
