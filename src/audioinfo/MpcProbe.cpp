#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// The start of the stream-version-7 header.
constexpr qsizetype kMpcHeaderBytes = 25;
constexpr double kSamplesPerFrame = 1152.0;

int sampleRateFromCode(unsigned char byte10) {
    static constexpr int rates[4] = {44100, 48000, 37800, 32000};
    return rates[byte10 & 3];
}
}  // namespace

// Stream version 7 only ("MP+"); the version byte is not examined. The header has no
// channel count the probe reads, so the channel cell is always "n/a".
std::optional<AudioFileInfo> ProbeMpc(const QString& folder, const QString& fileName) {
    const auto file = ReadFilePrefix(folder + fileName, kMpcHeaderBytes);
    if (!file || file->bytes.size() < kMpcHeaderBytes) return std::nullopt;
    const QByteArray& h = file->bytes;
    if (!HasTextAt(h, 0, "MP+", 3)) return std::nullopt;

    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);

    const auto frames = roundToInt32(ReadLe32(h, 4));
    if (!frames) return info;
    const int rate = sampleRateFromCode(static_cast<unsigned char>(h[10]));
    const double samples = *frames * kSamplesPerFrame;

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

}  // namespace kw
