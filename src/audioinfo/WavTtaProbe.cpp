#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
constexpr qsizetype kWavHeaderBytes = 44;
constexpr qsizetype kTtaHeaderBytes = 18;

QString channelWord(quint16 channels) {
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}
}  // namespace

// WAV headers carry no playing time; it is estimated from the RIFF size and a bitrate
// that always assumes 16-bit samples, whatever the header's bits-per-sample says.
std::optional<AudioFileInfo> ProbeWav(const QString& folder, const QString& fileName) {
    const auto file = ReadFilePrefix(folder + fileName, kWavHeaderBytes);
    if (!file || file->bytes.size() < kWavHeaderBytes) return std::nullopt;
    const QByteArray& h = file->bytes;
    if (!HasTextAt(h, 0, "RIFF", 4) || !HasTextAt(h, 8, "WAVE", 4) ||
        !HasTextAt(h, 12, "fmt ", 4) || ReadLe16(h, 20) != 1) {
        return std::nullopt;
    }
    const quint32 riffSize = ReadLe32(h, 4);
    const quint16 channels = ReadLe16(h, 22);
    const quint32 sampleRate = ReadLe32(h, 24);

    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);

    const double bitsPerSecondFactor = channels == 1 ? 0.016 : 0.032;
    const auto bitrate = roundToInt32(sampleRate * bitsPerSecondFactor);
    if (!bitrate) return info;
    info.bitrateKbps = bitrate;
    info.channelText = channelWord(channels);

    const auto seconds = divide(riffSize / 1024.0 * 1.024 * 8.0, *bitrate);
    if (!seconds) return info;
    info.durationSeconds = roundToInt32(*seconds);
    if (!info.durationSeconds) return info;

    info.sampleRateHz = roundToInt32(sampleRate);
    return info;
}

std::optional<AudioFileInfo> ProbeTta(const QString& folder, const QString& fileName) {
    const auto file = ReadFilePrefix(folder + fileName, kTtaHeaderBytes);
    if (!file || file->bytes.size() < kTtaHeaderBytes) return std::nullopt;
    const QByteArray& h = file->bytes;
    if (!HasTextAt(h, 0, "TTA1", 4)) return std::nullopt;
    const quint16 channels = ReadLe16(h, 6);
    const quint32 sampleRate = ReadLe32(h, 10);
    const quint32 samples = ReadLe32(h, 14);

    const double fileKilobits = FileKilobits(file->length);
    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);

    const auto seconds = divide(samples, sampleRate);
    if (!seconds) return info;
    info.durationSeconds = roundToInt32(*seconds);
    if (!info.durationSeconds) return info;

    info.sampleRateHz = roundToInt32(sampleRate);
    if (!info.sampleRateHz) return info;

    const auto bitrate = divide(fileKilobits, *info.durationSeconds);
    if (!bitrate) return info;
    info.bitrateKbps = roundToInt32(*bitrate);
    if (!info.bitrateKbps) return info;

    info.channelText = channelWord(channels);
    return info;
}

}  // namespace kw
