#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace kw {

// The layout of a WAV file's samples.
struct WavFormat {
    int channels = 0;
    quint32 sampleRate = 0;
    int bitsPerSample = 0;  // 8, 16, 24, 32 (integer) or 32, 64 (float)
    bool isFloat = false;
    quint64 dataOffset = 0;
    quint64 dataBytes = 0;  // what the file holds of the data chunk
};

// Reads the "fmt " and "data" chunks of a PCM or IEEE float WAV (WAVE_FORMAT_EXTENSIBLE too).
// A data chunk whose size a coder left at 0 or beyond the file's end (a stream it never went
// back to) runs to the end of the file. Nothing when the file is no WAV of such samples.
std::optional<WavFormat> ReadWavFormat(const QString& path, QString* error);

// Hands the file's samples to `sink` as interleaved floats (full scale ±1) in blocks of at
// most `framesPerBlock` frames. False with `error` set when the file cannot be read to the
// end of its data.
using PcmSink = std::function<bool(const float* frames, qsizetype frameCount)>;
bool ReadWavSamples(const QString& path, const WavFormat& format, qsizetype framesPerBlock,
                    const PcmSink& sink, QString* error);

}  // namespace kw
