#include "WavPcm.h"

#include <QtEndian>
#include <vector>

#include "platform/ReadOnlyFile.h"

namespace kw {

namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kExtensible = 0xFFFE;

bool readFully(ReadOnlyFile& file, char* into, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(into + done, size - done);
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

bool fail(QString* error, const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return false;
}

}  // namespace

std::optional<WavFormat> ReadWavFormat(const QString& path, QString* error) {
    ReadOnlyFile file;
    if (!file.open(path)) {
        fail(error, "the WAV file cannot be opened");
        return std::nullopt;
    }
    const quint64 length = file.length().value_or(0);
    char riff[12];
    if (!readFully(file, riff, 12) || qstrncmp(riff, "RIFF", 4) != 0 ||
        qstrncmp(riff + 8, "WAVE", 4) != 0) {
        fail(error, "the file is no WAV file");
        return std::nullopt;
    }
    WavFormat format;
    bool haveFormat = false;
    quint64 offset = 12;
    while (offset + 8 <= length) {
        char head[8];
        if (!file.seek(offset) || !readFully(file, head, 8)) break;
        const quint32 size = qFromLittleEndian<quint32>(head + 4);
        const quint64 body = offset + 8;
        if (qstrncmp(head, "fmt ", 4) == 0 && size >= 16) {
            char fmt[40] = {};
            if (!readFully(file, fmt, std::min<qint64>(size, 40))) break;
            quint16 tag = qFromLittleEndian<quint16>(fmt);
            format.channels = qFromLittleEndian<quint16>(fmt + 2);
            format.sampleRate = qFromLittleEndian<quint32>(fmt + 4);
            format.bitsPerSample = qFromLittleEndian<quint16>(fmt + 14);
            // The first two bytes of the sub-format GUID are the format tag.
            if (tag == kExtensible && size >= 40) tag = qFromLittleEndian<quint16>(fmt + 24);
            format.isFloat = tag == kFloat;
            const bool intBits = format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                                 format.bitsPerSample == 24 || format.bitsPerSample == 32;
            const bool floatBits = format.bitsPerSample == 32 || format.bitsPerSample == 64;
            if (!((tag == kPcm && intBits) || (tag == kFloat && floatBits)) ||
                format.channels < 1 || format.sampleRate == 0) {
                fail(error, "the WAV file holds no PCM samples");
                return std::nullopt;
            }
            haveFormat = true;
        } else if (qstrncmp(head, "data", 4) == 0) {
            if (!haveFormat) break;
            format.dataOffset = body;
            const quint64 rest = length - body;
            format.dataBytes = (size == 0 || size > rest) ? rest : size;
            return format;
        }
        offset = body + size + (size & 1);
    }
    fail(error, "the WAV file has no audio data");
    return std::nullopt;
}

bool ReadWavSamples(const QString& path, const WavFormat& format, qsizetype framesPerBlock,
                    const PcmSink& sink, QString* error) {
    ReadOnlyFile file;
    if (!file.open(path) || !file.seek(format.dataOffset))
        return fail(error, "the WAV file cannot be opened");
    const int sampleBytes = format.bitsPerSample / 8;
    const qsizetype frameBytes = static_cast<qsizetype>(sampleBytes) * format.channels;
    std::vector<char> bytes(static_cast<size_t>(frameBytes * framesPerBlock));
    std::vector<float> samples(static_cast<size_t>(format.channels * framesPerBlock));
    quint64 left = format.dataBytes - format.dataBytes % static_cast<quint64>(frameBytes);
    while (left > 0) {
        const qsizetype frames = static_cast<qsizetype>(
            std::min<quint64>(left / static_cast<quint64>(frameBytes), framesPerBlock));
        const qint64 size = frames * frameBytes;
        if (!readFully(file, bytes.data(), size))
            return fail(error, "the WAV file ends before its data");
        const char* p = bytes.data();
        const qsizetype count = frames * format.channels;
        float* out = samples.data();
        switch (format.bitsPerSample) {
            case 8:
                for (qsizetype i = 0; i < count; ++i)
                    out[i] = (static_cast<unsigned char>(p[i]) - 128) / 128.0f;
                break;
            case 16:
                for (qsizetype i = 0; i < count; ++i)
                    out[i] = qFromLittleEndian<qint16>(p + 2 * i) / 32768.0f;
                break;
            case 24:
                for (qsizetype i = 0; i < count; ++i) {
                    const auto* b = reinterpret_cast<const unsigned char*>(p + 3 * i);
                    const qint32 v = static_cast<qint32>(static_cast<quint32>(b[0]) << 8 |
                                                         static_cast<quint32>(b[1]) << 16 |
                                                         static_cast<quint32>(b[2]) << 24);
                    out[i] = static_cast<float>(v / 2147483648.0);
                }
                break;
            case 32:
                for (qsizetype i = 0; i < count; ++i) {
                    if (format.isFloat)
                        out[i] = qFromLittleEndian<float>(p + 4 * i);
                    else
                        out[i] =
                            static_cast<float>(qFromLittleEndian<qint32>(p + 4 * i) / 2147483648.0);
                }
                break;
            case 64:
                for (qsizetype i = 0; i < count; ++i)
                    out[i] = static_cast<float>(qFromLittleEndian<double>(p + 8 * i));
                break;
        }
        if (!sink(out, frames)) return fail(error, "the measurement failed");
        left -= static_cast<quint64>(size);
    }
    return true;
}

}  // namespace kw
