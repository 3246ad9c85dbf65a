#include <array>

#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// The first page header with a one-entry segment table and the start of the Vorbis
// identification header.
constexpr qsizetype kOggHeaderBytes = 52;
// The largest page: a 27-byte header, 255 lacing values and 255 segments of 255 bytes. The
// last page starts within this many bytes of the file's end.
constexpr qsizetype kMaxPageBytes = 27 + 255 + 255 * 255;
// Coders write pages of a few KiB: this much of the end nearly always holds the last page,
// and only a file whose last page is larger is read again as far as a page can reach.
constexpr qsizetype kUsualTailBytes = 8192;
constexpr qsizetype kPageHeaderBytes = 27;
constexpr qsizetype kChecksumOffset = 22;
// The first page's header with the largest segment table, and the fixed part of OpusHead:
// magic, version, channels, pre-skip, input rate, output gain and mapping family.
constexpr qsizetype kOpusHeadMinBytes = 19;
constexpr qsizetype kOpusHeadBytes = kPageHeaderBytes + 255 + kOpusHeadMinBytes;
constexpr qint32 kOpusRate = 48000;

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, unreflected, starting at 0.
constexpr std::array<quint32, 256> makeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();

// The page's checksum, computed with its checksum field taken as zero.
quint32 pageCrc(const QByteArray& bytes, qsizetype start, qsizetype size) {
    quint32 crc = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const qsizetype at = i - kChecksumOffset;
        const auto byte = (at >= 0 && at < 4) ? 0u : static_cast<unsigned char>(bytes[start + i]);
        crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// The size of the whole page that starts at `start`, when it lies complete within the bytes.
std::optional<qsizetype> completePageSize(const QByteArray& bytes, qsizetype start) {
    if (start + kPageHeaderBytes > bytes.size()) return std::nullopt;
    const int segments = static_cast<unsigned char>(bytes[start + 26]);
    qsizetype size = kPageHeaderBytes + segments;
    if (start + size > bytes.size()) return std::nullopt;
    for (int i = 0; i < segments; ++i) size += static_cast<unsigned char>(bytes[start + 27 + i]);
    if (start + size > bytes.size()) return std::nullopt;
    return size;
}

// The granule position of the stream's last complete page that ends a packet: for Vorbis
// the number of samples up to the end of that page. `tail` ends where the file ends. Pages
// are recognised by their capture pattern, version 0 and the first page's serial number; a
// page that ends exactly at the end of the file is taken on that structure, any other must
// also match its checksum, so audio bytes that happen to read "OggS" are passed over.
std::optional<quint64> lastGranule(const QByteArray& tail, quint32 serial) {
    for (qsizetype start = tail.lastIndexOf("OggS"); start >= 0;
         start = start > 0 ? tail.lastIndexOf("OggS", start - 1) : -1) {
        const auto size = completePageSize(tail, start);
        if (!size || tail[start + 4] != 0 || ReadLe32(tail, start + 14) != serial) continue;
        if (start + *size != tail.size() &&
            pageCrc(tail, start, *size) != ReadLe32(tail, start + kChecksumOffset)) {
            continue;
        }
        const quint64 granule =
            ReadLe32(tail, start + 6) | (static_cast<quint64>(ReadLe32(tail, start + 10)) << 32);
        if (static_cast<qint64>(granule) >= 0) return granule;  // -1: no packet ends here
    }
    return std::nullopt;
}
}  // namespace

// The identification header gives channels, sampling rate and nominal bitrate; the playing
// time is the last page's granule position over the sampling rate. A file whose last page
// cannot be found is timed by its size and the nominal bitrate instead.
std::optional<AudioFileInfo> ProbeOgg(const QString& folder, const QString& fileName) {
    const QString path = folder + fileName;
    const auto file = ReadFileEnds(path, kOggHeaderBytes, kUsualTailBytes);
    if (!file || file->head.size() < kOggHeaderBytes) return std::nullopt;
    const QByteArray& h = file->head;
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

    const quint32 serial = ReadLe32(h, 14);
    auto granule = lastGranule(file->tail, serial);
    if (!granule && file->tailOffset > 0) {
        if (const auto longTail = ReadFileEnds(path, 0, kMaxPageBytes))
            granule = lastGranule(longTail->tail, serial);
    }
    // Without a last page: kibibytes over kilobits per second, as the list has always shown.
    const auto seconds = granule && sampleRate > 0
                             ? divide(static_cast<double>(*granule), sampleRate)
                             : divide(*info.sizeKb * 8.0, nominalKbps);
    if (!seconds) return info;
    info.durationSeconds = roundToInt32(*seconds);
    return info;
}

// Opus always decodes at 48 kHz: its granule positions count 48 kHz samples from the start
// of the stream, the first `pre-skip` of which the decoder drops. The header's input rate is
// only what the encoder was given. The header carries no bitrate, so the list shows the
// file's own over its playing time.
std::optional<AudioFileInfo> ProbeOpus(const QString& folder, const QString& fileName) {
    const QString path = folder + fileName;
    const auto file = ReadFileEnds(path, kOpusHeadBytes, kUsualTailBytes);
    if (!file || file->head.size() < kPageHeaderBytes) return std::nullopt;
    const QByteArray& h = file->head;
    if (!HasTextAt(h, 0, "OggS", 4)) return std::nullopt;
    // The identification packet begins the first page, after its segment table.
    const qsizetype at = kPageHeaderBytes + static_cast<unsigned char>(h[26]);
    if (!HasTextAt(h, at, "OpusHead", 8) || at + kOpusHeadMinBytes > h.size()) return std::nullopt;
    const auto channels = static_cast<unsigned char>(h[at + 9]);
    const quint16 preSkip = ReadLe16(h, at + 10);
    const quint32 inputRate = ReadLe32(h, at + 12);

    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(file->length);
    info.channelText = QString::number(channels);
    info.sampleRateHz = kOpusRate;
    if (inputRate > 0) info.inputSampleRateHz = roundToInt32(inputRate);

    const quint32 serial = ReadLe32(h, 14);
    auto granule = lastGranule(file->tail, serial);
    if (!granule && file->tailOffset > 0) {
        if (const auto longTail = ReadFileEnds(path, 0, kMaxPageBytes))
            granule = lastGranule(longTail->tail, serial);
    }
    if (!granule) return info;
    const double samples = *granule > preSkip ? static_cast<double>(*granule - preSkip) : 0.0;
    const double seconds = samples / kOpusRate;
    info.durationSeconds = roundToInt32(seconds);
    if (!info.durationSeconds) return info;
    if (const auto kbps = divide(FileKilobits(file->length), seconds)) {
        info.bitrateKbps = roundToInt32(*kbps);
        info.bitrateApproximate = info.bitrateKbps.has_value();
    }
    return info;
}

}  // namespace kw
