#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// The embedded WAV header up to the end of the sampling-rate field.
constexpr qsizetype kEmbeddedHeaderBytes = 28;

struct Container {
    const char* magic;         // 4 bytes at offset 0
    qsizetype lastRiffOffset;  // "RIFF" may begin at this offset at the latest
};

constexpr Container kTak{"tBaK", 2000};
constexpr Container kApe{"MAC ", 1500};
constexpr Container kWavpack{"wvpk", 1000};

// The first "RIFF" at or before the container's last offset, or -1.
qsizetype findRiff(const QByteArray& bytes, qsizetype lastOffset) {
    const qsizetype found = bytes.indexOf("RIFF");
    return found >= 0 && found <= lastOffset ? found : -1;
}

// TAK, APE and WavPack keep a copy of the source WAV header; the container itself is not
// parsed. The numbers are taken from the canonical layout wherever "RIFF" stands, with no
// further check, and the playing time assumes 16-bit samples as the WAV probe does.
std::optional<AudioFileInfo> probeEmbeddedWav(const Container& container, const QString& folder,
                                              const QString& fileName) {
    const auto file =
        ReadFilePrefix(folder + fileName, container.lastRiffOffset + kEmbeddedHeaderBytes);
    if (!file || !HasTextAt(file->bytes, 0, container.magic, 4)) return std::nullopt;
    const QByteArray& h = file->bytes;
    const qsizetype riff = findRiff(h, container.lastRiffOffset);
    // No "RIFF" in the searched bytes, or a header cut off by the end of the file.
    if (riff < 0 || riff + kEmbeddedHeaderBytes > h.size()) return std::nullopt;
    const quint32 riffSize = ReadLe32(h, riff + 4);
    const quint16 channels = ReadLe16(h, riff + 22);
    const quint32 sampleRate = ReadLe32(h, riff + 24);

    const double fileKilobits = FileKilobits(file->length);
    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);

    const bool mono = channels == 1;
    const auto sourceBitrate = roundToInt32(sampleRate * (mono ? 0.016 : 0.032));
    info.channelText = mono ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    if (!sourceBitrate) return info;

    const auto rawSeconds = divide(riffSize / 1024.0 * 1.024 * 8.0, *sourceBitrate);
    if (!rawSeconds) return info;
    const auto seconds = roundToInt32(*rawSeconds);
    if (!seconds) return info;

    const auto bitrate = divide(fileKilobits, *seconds);
    if (!bitrate) return info;
    info.bitrateKbps = roundToInt32(*bitrate);
    if (!info.bitrateKbps) return info;

    info.durationSeconds = seconds;
    info.sampleRateHz = roundToInt32(sampleRate);
    return info;
}
}  // namespace

std::optional<AudioFileInfo> ProbeTak(const QString& folder, const QString& fileName) {
    return probeEmbeddedWav(kTak, folder, fileName);
}

std::optional<AudioFileInfo> ProbeApe(const QString& folder, const QString& fileName) {
    return probeEmbeddedWav(kApe, folder, fileName);
}

std::optional<AudioFileInfo> ProbeWavpack(const QString& folder, const QString& fileName) {
    return probeEmbeddedWav(kWavpack, folder, fileName);
}

}  // namespace kw

namespace kw {

std::optional<int> LosslessSampleBits(const QString& path) {
    const auto file = ReadFilePrefix(path, kTak.lastRiffOffset + 64);
    if (!file) return std::nullopt;
    const QByteArray& h = file->bytes;
    const auto sane = [](int bits) -> std::optional<int> {
        if (bits < 8 || bits > 32) return std::nullopt;
        return bits;
    };
    if (HasTextAt(h, 0, "TTA1", 4) && h.size() >= 10) return sane(ReadLe16(h, 8));
    if (HasTextAt(h, 0, kApe.magic, 4) && h.size() >= 16) {
        const quint16 version = ReadLe16(h, 4);
        if (version >= 3980) {
            // A descriptor, then the header: its sample width 16 bytes in.
            const quint32 descriptor = ReadLe32(h, 8);
            if (descriptor + 18 > static_cast<quint64>(h.size())) return std::nullopt;
            return sane(ReadLe16(h, static_cast<qsizetype>(descriptor) + 16));
        }
        // Older files tell 8 and 24 bits by format flags; 16 otherwise.
        const quint16 flags = ReadLe16(h, 8);
        return flags & 1 ? 8 : flags & 8 ? 24 : 16;
    }
    if (HasTextAt(h, 0, kTak.magic, 4)) {
        const qsizetype riff = findRiff(h, kTak.lastRiffOffset);
        const qsizetype format = riff < 0 ? -1 : h.indexOf("fmt ", riff);
        if (format < 0 || format + 24 > h.size()) return std::nullopt;
        return sane(ReadLe16(h, format + 22));
    }
    return std::nullopt;
}

}  // namespace kw
