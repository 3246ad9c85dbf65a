#pragma once

#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

class QAudioSink;
class QFile;

namespace kw {

// The sample layout of a WAV file's data chunk, as far as playback needs it.
struct WavStreamFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;  // 8, 16, 24 or 32
    bool isFloat = false;
    qint64 dataOffset = 0;
    qint64 dataSize = 0;  // cut to what the file holds
};

// Reads the "fmt " and "data" chunks of a RIFF WAVE file: integer PCM of 8, 16, 24 or 32
// bits and 32-bit float, plain or in the extensible form. Nothing for any other content.
std::optional<WavStreamFormat> ReadWavStreamFormat(QIODevice& file);

// Asynchronous WAV playback through Qt Multimedia. A start counts only when the sound is
// really on its way to an output: the file is a WAV the output can take, an audio output
// device exists and the output stream opened. Qt's own QSoundEffect reports success even
// without any device, so the sound goes through a QAudioSink fed from the file.
class WavOutput {
public:
    WavOutput();
    ~WavOutput();
    WavOutput(const WavOutput&) = delete;
    WavOutput& operator=(const WavOutput&) = delete;

    bool play(const QString& path);
    void stop();
    // True from a successful start until stop; the sound itself may have ended already.
    bool active() const { return sink_ != nullptr; }

private:
    std::unique_ptr<QIODevice> samples_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace kw
