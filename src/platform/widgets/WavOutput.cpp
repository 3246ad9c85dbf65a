/*
 * Plays a WAV file by parsing its chunks, checking the format against the default output and
 * letting an audio sink pull samples from a read-only device. The parser yields the layout and the
 * data range; the device serves just that range, widening 24-bit samples on the way. The sink
 * reads while it plays, so the device has to outlive it, and both starting and stopping keep to
 * that order.
 */
#include "WavOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace kw {

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

// Neither reader checks bounds; the caller makes sure that the bytes are there.
quint16 le16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 le32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// An accepted format has at least one channel and 8 bits, so the frame size that
// ReadWavStreamFormat divides by is never zero.
std::optional<WavStreamFormat> formatOf(const QByteArray& fmt) {
    if (fmt.size() < 16) return std::nullopt;
    quint16 tag = le16(fmt, 0);
    // The extensible form names the real format in the first two bytes of its sub-format.
    if (tag == kFormatExtensible && fmt.size() >= 26) tag = le16(fmt, 24);
    WavStreamFormat format;
    format.channels = le16(fmt, 2);
    format.sampleRate = static_cast<int>(le32(fmt, 4));
    format.bitsPerSample = le16(fmt, 14);
    format.isFloat = tag == kFormatFloat;
    const bool pcm =
        tag == kFormatPcm && (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                              format.bitsPerSample == 24 || format.bitsPerSample == 32);
    const bool floats = format.isFloat && format.bitsPerSample == 32;
    // A sample rate above the range of int has turned negative in the cast and is refused here as
    // well.
    if (!(pcm || floats) || format.channels < 1 || format.sampleRate < 1) return std::nullopt;
    return format;
}

// The data chunk's samples; 24-bit samples leave as 32-bit ones, which every output takes.
class WavSamples : public QIODevice {
public:
    WavSamples(const QString& path, const WavStreamFormat& format) : file_(path), format_(format) {}

    bool openSamples() {
        if (!file_.open(QIODevice::ReadOnly) || !file_.seek(format_.dataOffset)) return false;
        // Counts file bytes still to be served, not output bytes, which differ for 24-bit samples.
        left_ = format_.dataSize;
        return open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return outputBytes(left_) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (format_.bitsPerSample != 24) {
            // Capped at left_, so chunks that follow the data are not played as sound.
            const qint64 got = file_.read(data, std::min(maxSize, left_));
            if (got > 0) left_ -= got;
            return got > 0 ? got : (left_ == 0 || got == 0 ? 0 : -1);
        }
        // Each sample takes 3 bytes in the file and 4 in the output: room for 4096 bytes means
        // 1024 samples, or 3072 file bytes. Room for less than one sample gives 0.
        const qint64 samples = std::min(maxSize / 4, left_ / 3);
        if (samples <= 0) return 0;
        const QByteArray packed = file_.read(samples * 3);
        const qint64 whole = packed.size() / 3;
        for (qint64 i = 0; i < whole; ++i) {
            // The three bytes go above a zero low byte, which scales the sample by 256 and puts
            // its sign bit at the top. 0x123456 is stored as 00 56 34 12.
            data[i * 4] = 0;
            std::memcpy(data + i * 4 + 1, packed.constData() + i * 3, 3);
        }
        // Takes off all that was read, including an incomplete sample at the end that is not
        // passed on.
        left_ -= packed.size();
        return whole * 4;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 outputBytes(qint64 fileBytes) const {
        return format_.bitsPerSample == 24 ? fileBytes / 3 * 4 : fileBytes;
    }

    QFile file_;
    WavStreamFormat format_;
    qint64 left_ = 0;
};

QAudioFormat audioFormatOf(const WavStreamFormat& wav) {
    QAudioFormat format;
    format.setSampleRate(wav.sampleRate);
    format.setChannelCount(wav.channels);
    switch (wav.bitsPerSample) {
        case 8:
            format.setSampleFormat(QAudioFormat::UInt8);
            break;
        case 16:
            format.setSampleFormat(QAudioFormat::Int16);
            break;
        default:
            // 24-bit files get Int32 too, matching what WavSamples delivers for them.
            format.setSampleFormat(wav.isFloat ? QAudioFormat::Float : QAudioFormat::Int32);
            break;
    }
    return format;
}

}  // namespace

// Walks the chunks from the current position, which must be the start of the file. The format has
// to come before the data; other chunks are skipped, and running out of headers means failure.
std::optional<WavStreamFormat> ReadWavStreamFormat(QIODevice& file) {
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<WavStreamFormat> format;
    while (true) {
        const QByteArray header = file.read(8);
        if (header.size() < 8) return std::nullopt;
        const qint64 size = le32(header, 4);
        const qint64 start = file.pos();
        if (header.startsWith("fmt ")) {
            // formatOf needs no more than the first 26 bytes, so a huge stated size does not lead
            // to a huge read.
            format = formatOf(file.read(std::min<qint64>(size, 64)));
            if (!format) return std::nullopt;
        } else if (header.startsWith("data")) {
            if (!format) return std::nullopt;
            format->dataOffset = start;
            format->dataSize = std::min(size, std::max<qint64>(0, file.size() - start));
            // A frame is one sample for every channel. In 24-bit stereo it has 6 bytes, so 1000
            // data bytes are cut to 996 and playback ends on a whole frame.
            const qint64 frame =
                static_cast<qint64>(format->channels) * (format->bitsPerSample / 8);
            format->dataSize -= format->dataSize % frame;
            return format;
        }
        // Chunks are padded to an even size.
        if (!file.seek(start + size + (size & 1))) return std::nullopt;
    }
}

// Defined here because destroying the sink's unique_ptr needs the complete QAudioSink, which the
// header only declares.
WavOutput::WavOutput() = default;
WavOutput::~WavOutput() { stop(); }

bool WavOutput::play(const QString& path) {
    // The previous sound ends first, even when the new one then fails to start.
    stop();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const std::optional<WavStreamFormat> wav = ReadWavStreamFormat(file);
    if (!wav) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    const QAudioFormat format = audioFormatOf(*wav);
    if (!device.isFormatSupported(format)) return false;
    auto samples = std::make_unique<WavSamples>(path, *wav);
    if (!samples->openSamples()) return false;
    auto sink = std::make_unique<QAudioSink>(device, format);
    // The sink does not own the device it reads from. On the failure return below, the locals are
    // destroyed in reverse order, so the sink still goes first.
    sink->start(samples.get());
    if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) return false;
    samples_ = std::move(samples);
    sink_ = std::move(sink);
    return true;
}

// The sink must be gone before the samples it reads. With nothing playing, this does nothing.
void WavOutput::stop() {
    if (sink_) sink_->stop();
    sink_.reset();
    samples_.reset();
}

}  // namespace kw
