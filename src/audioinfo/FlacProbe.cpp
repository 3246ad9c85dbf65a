#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// "fLaC" and the STREAMINFO fields up to the end of the total-samples count.
constexpr qsizetype kFlacHeaderBytes = 26;

struct StreamInfo {
    quint32 sampleRate = 0;    // 20 bits
    int channels = 0;          // 1..8
    quint64 totalSamples = 0;  // 36 bits
};

// STREAMINFO fields are big-endian bit fields.
StreamInfo decodeStreamInfo(const QByteArray& h) {
    const auto byte = [&h](int offset) {
        return static_cast<quint64>(static_cast<unsigned char>(h[offset]));
    };
    StreamInfo info;
    info.sampleRate = static_cast<quint32>((byte(18) << 12) | (byte(19) << 4) | (byte(20) >> 4));
    info.channels = static_cast<int>((byte(20) >> 1) & 7) + 1;
    info.totalSamples =
        ((byte(21) & 0xF) << 32) | (byte(22) << 24) | (byte(23) << 16) | (byte(24) << 8) | byte(25);
    return info;
}
}  // namespace

// The playing time is the STREAMINFO sample count over the rate; the bitrate is the
// average of the whole file, metadata included.
std::optional<AudioFileInfo> ProbeFlac(const QString& folder, const QString& fileName) {
    const auto file = ReadFilePrefix(folder + fileName, kFlacHeaderBytes);
    if (!file || file->bytes.size() < kFlacHeaderBytes) return std::nullopt;
    if (!HasTextAt(file->bytes, 0, "fLaC", 4)) return std::nullopt;
    const StreamInfo stream = decodeStreamInfo(file->bytes);

    const double fileKilobits = FileKilobits(file->length);
    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);

    const auto seconds = divide(static_cast<double>(stream.totalSamples), stream.sampleRate);
    if (!seconds) return info;
    info.durationSeconds = roundToInt32(*seconds);
    if (!info.durationSeconds) return info;

    const auto bitrate = divide(fileKilobits, *info.durationSeconds);
    if (!bitrate) return info;
    info.bitrateKbps = roundToInt32(*bitrate);
    if (!info.bitrateKbps) return info;

    info.sampleRateHz = static_cast<qint32>(stream.sampleRate);
    info.channelText = QString::number(stream.channels);
    if (stream.totalSamples > 0) info.sampleCount = stream.totalSamples;  // 0: not known
    return info;
}

}  // namespace kw
