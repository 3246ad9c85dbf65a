#include <algorithm>

#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// The start of the stream-version-7 header.
constexpr qsizetype kMpcHeaderBytes = 25;
constexpr double kSamplesPerFrame = 1152.0;
// Stream version 8 keeps its stream header in one of the first packets after "MPCK".
constexpr qsizetype kSv8SearchBytes = 4096;
constexpr int kSv8MaxPackets = 16;
constexpr int kSampleRates[4] = {44100, 48000, 37800, 32000};

int sampleRateFromCode(unsigned char byte10) { return kSampleRates[byte10 & 3]; }

// A stream-version-8 number: 7 bits a byte, most significant first, the top bit set on
// every byte but the last. Nothing when it runs past the bytes or beyond 64 bits.
std::optional<quint64> readVarLen(const QByteArray& bytes, qsizetype& offset) {
    quint64 value = 0;
    for (int i = 0; i < 10 && offset < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[offset++]);
        if (value >> 57) return std::nullopt;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

struct Sv8Stream {
    quint64 samples = 0;  // without the silence to skip at the start
    int sampleRate = 0;   // 0: a code the format does not define
};

// The stream header ("SH") packet: CRC, version, sample count, beginning silence, then the
// sampling-rate code in the top three bits of the next byte.
std::optional<Sv8Stream> readSv8StreamHeader(const QByteArray& h) {
    qsizetype offset = 4;
    for (int packet = 0; packet < kSv8MaxPackets && offset + 2 < h.size(); ++packet) {
        const qsizetype start = offset;
        const bool streamHeader = HasTextAt(h, offset, "SH", 2);
        offset += 2;
        const auto size = readVarLen(h, offset);
        if (!size || *size < quint64(offset - start)) return std::nullopt;
        if (streamHeader) {
            qsizetype field = offset + 5;  // past the CRC and the version byte
            const auto samples = readVarLen(h, field);
            const auto silence = samples ? readVarLen(h, field) : std::nullopt;
            if (!silence || field >= h.size()) return std::nullopt;
            const int code = static_cast<unsigned char>(h[field]) >> 5;
            return Sv8Stream{*samples - std::min(*samples, *silence),
                             code < 4 ? kSampleRates[code] : 0};
        }
        if (*size > quint64(h.size() - start)) return std::nullopt;
        offset = start + static_cast<qsizetype>(*size);
    }
    return std::nullopt;
}

// Size, duration, bitrate, sampling and channel, in this order, from the sample count and
// rate; the entry keeps what was set before a step failed.
AudioFileInfo mpcInfo(const QString& fileName, quint64 length, double samples, int rate) {
    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(length);
    if (samples <= 0 || rate <= 0) return info;

    const auto seconds = roundToInt32(samples / rate);
    if (!seconds) return info;
    const auto averageKbps = divide(*info.sizeKb * 1.024 * 8.0 * rate, samples);
    if (!averageKbps) return info;
    const auto bitrate = roundToInt32(*averageKbps);
    if (!bitrate) return info;

    info.durationSeconds = seconds;
    info.bitrateKbps = bitrate;
    info.bitrateApproximate = true;
    info.sampleRateHz = rate;
    info.channelText = QStringLiteral("n/a");
    return info;
}
}  // namespace

// Stream version 7 ("MP+", the version byte not examined) gives frames of 1152 samples;
// stream version 8 ("MPCK", as Debian's mpcenc writes) the sample count of its stream
// header packet. The channel cell is always "n/a".
std::optional<AudioFileInfo> ProbeMpc(const QString& folder, const QString& fileName) {
    const auto file = ReadFilePrefix(folder + fileName, kSv8SearchBytes);
    if (!file) return std::nullopt;
    const QByteArray& h = file->bytes;
    if (HasTextAt(h, 0, "MPCK", 4)) {
        const auto stream = readSv8StreamHeader(h);
        if (!stream) return std::nullopt;
        return mpcInfo(fileName, file->length, static_cast<double>(stream->samples),
                       stream->sampleRate);
    }
    if (h.size() < kMpcHeaderBytes || !HasTextAt(h, 0, "MP+", 3)) return std::nullopt;
    // A frame count that does not fit a 32-bit signed number leaves the size alone.
    const auto frames = roundToInt32(ReadLe32(h, 4));
    const int rate = sampleRateFromCode(static_cast<unsigned char>(h[10]));
    return mpcInfo(fileName, file->length, frames ? *frames * kSamplesPerFrame : 0.0, rate);
}

// Packets are a two-letter key, then their whole size (key and size field included) as a
// variable-length number.
bool MpcStreamComplete(const QString& path) {
    BufferedFileReader reader;
    if (!reader.open(path)) return false;
    const auto byte = [&reader](quint64 offset) { return reader.byteAt(offset); };
    if (byte(0) != 'M' || byte(1) != 'P' || byte(2) != 'C' || byte(3) != 'K') return true;
    quint64 offset = 4;
    while (offset + 2 < reader.length()) {
        const int first = byte(offset);
        const int second = byte(offset + 1);
        if (first == 'S' && second == 'E') return true;
        quint64 field = offset + 2;
        quint64 size = 0;
        for (int i = 0;; ++i) {
            const int b = byte(field++);
            if (b < 0 || i == 9) return false;
            size = (size << 7) | static_cast<quint64>(b & 0x7F);
            if (!(b & 0x80)) break;
        }
        if (size < field - offset) return false;
        offset += size;
    }
    return false;
}

}  // namespace kw
