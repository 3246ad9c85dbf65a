#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// The first page header with a one-entry segment table and the start of the Vorbis
// identification header.
constexpr qsizetype kOggHeaderBytes = 52;
}  // namespace

// Only the identification header is read: the playing time is estimated from the file size
// and the nominal bitrate, not taken from the last page.
std::optional<AudioFileInfo> ProbeOgg(const QString& folder, const QString& fileName) {
    const auto file = ReadFilePrefix(folder + fileName, kOggHeaderBytes);
    if (!file || file->bytes.size() < kOggHeaderBytes) return std::nullopt;
    const QByteArray& h = file->bytes;
    // The packet type at offset 28 is not checked.
    if (!HasTextAt(h, 0, "OggS", 4) || !HasTextAt(h, 29, "vorbis", 6)) return std::nullopt;
    const auto channels = static_cast<unsigned char>(h[39]);
    const quint32 sampleRate = ReadLe32(h, 40);
    const quint32 nominalBitrate = ReadLe32(h, 48);

    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);
    info.channelText = QString::number(channels);

    info.sampleRateHz = roundToInt32(sampleRate);
    if (!info.sampleRateHz) return info;

    const double nominalKbps = nominalBitrate / 1000.0;
    info.bitrateKbps = roundToInt32(nominalKbps);
    info.bitrateApproximate = true;

    // Kibibytes over kilobits per second, as the list has always shown it.
    const auto seconds = divide(*info.sizeKb * 8.0, nominalKbps);
    if (!seconds) return info;
    info.durationSeconds = roundToInt32(*seconds);
    return info;
}

}  // namespace kw
