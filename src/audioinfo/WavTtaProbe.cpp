#include <algorithm>

#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
constexpr qsizetype kTtaHeaderBytes = 18;

// One read of the file's start holds the chunks of nearly every WAV file; chunks beyond it
// are reached with small reads at their offsets.
constexpr qsizetype kWavPrefixBytes = 4096;
constexpr quint64 kRiffHeaderBytes = 12;  // "RIFF", size, "WAVE"
constexpr quint64 kChunkHeaderBytes = 8;  // id, size
// The walk gives up after this many chunks: a broken file cannot keep the probe reading.
constexpr int kMaxChunks = 256;
constexpr qsizetype kPcmFormatBytes = 16;
constexpr qsizetype kExtensibleFormatBytes = 40;
constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xFFFE;
// The sub-format GUID of integer PCM in an extensible header, as stored.
constexpr char kPcmSubFormat[] = "\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";

QString channelWord(quint16 channels) {
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}

struct WavFormat {
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
};

struct WavChunks {
    quint32 riffSize = 0;
    std::optional<WavFormat> format;   // a "fmt " chunk of integer PCM
    bool otherFormat = false;          // a "fmt " chunk of anything else
    std::optional<quint64> dataBytes;  // the "data" chunk's length, as far as the file holds it
};

// Bytes of the file at any offset: from the prefix where it holds them, else read there.
class WavReader {
public:
    bool open(const QString& path) {
        if (!file_.open(path)) return false;
        const auto length = file_.length();
        if (!length) return false;
        length_ = *length;
        prefix_.resize(static_cast<qsizetype>(std::min<quint64>(kWavPrefixBytes, length_)));
        const qint64 got = file_.read(prefix_.data(), prefix_.size());
        if (got < 0) return false;
        prefix_.resize(got);
        return true;
    }
    quint64 length() const { return length_; }
    // Exactly `size` bytes at `offset`, or nothing past the end of the file. Bytes of the
    // prefix are not copied: they stay valid while the reader lives.
    std::optional<QByteArray> bytesAt(quint64 offset, qsizetype size) {
        if (offset + static_cast<quint64>(size) <= static_cast<quint64>(prefix_.size()))
            return QByteArray::fromRawData(prefix_.constData() + offset, size);
        if (offset >= length_ || length_ - offset < static_cast<quint64>(size)) return std::nullopt;
        QByteArray bytes(size, '\0');
        if (!file_.seek(offset) || file_.read(bytes.data(), size) != size) return std::nullopt;
        return bytes;
    }

private:
    ReadOnlyFile file_;
    quint64 length_ = 0;
    QByteArray prefix_;
};

// Integer PCM: format tag 1, or the extensible tag whose sub-format is PCM.
std::optional<WavFormat> pcmFormat(const QByteArray& fmt) {
    const quint16 tag = ReadLe16(fmt, 0);
    const bool pcm =
        tag == kFormatPcm || (tag == kFormatExtensible && fmt.size() >= kExtensibleFormatBytes &&
                              HasTextAt(fmt, 24, kPcmSubFormat, 16));
    if (!pcm) return std::nullopt;
    return WavFormat{ReadLe16(fmt, 2), ReadLe32(fmt, 4), ReadLe16(fmt, 12), ReadLe16(fmt, 14)};
}

// Walks the RIFF chunks in file order for the first "fmt " and "data" chunks, wherever they
// stand; nothing when the file is no RIFF/WAVE file.
std::optional<WavChunks> readChunks(WavReader& reader) {
    const auto riff = reader.bytesAt(0, kRiffHeaderBytes);
    if (!riff || !HasTextAt(*riff, 0, "RIFF", 4) || !HasTextAt(*riff, 8, "WAVE", 4))
        return std::nullopt;
    WavChunks chunks;
    chunks.riffSize = ReadLe32(*riff, 4);
    quint64 offset = kRiffHeaderBytes;
    for (int i = 0; i < kMaxChunks && !(chunks.format && chunks.dataBytes); ++i) {
        const auto header = reader.bytesAt(offset, kChunkHeaderBytes);
        if (!header) break;
        const quint64 size = ReadLe32(*header, 4);
        const quint64 body = offset + kChunkHeaderBytes;
        if (HasTextAt(*header, 0, "fmt ", 4) && !chunks.format && !chunks.otherFormat) {
            const qsizetype wanted =
                size >= quint64(kExtensibleFormatBytes) ? kExtensibleFormatBytes : qsizetype(size);
            const auto fmt =
                wanted >= kPcmFormatBytes ? reader.bytesAt(body, wanted) : std::nullopt;
            if (!fmt) break;
            chunks.format = pcmFormat(*fmt);
            chunks.otherFormat = !chunks.format;
            if (chunks.otherFormat) break;
        } else if (HasTextAt(*header, 0, "data", 4) && !chunks.dataBytes) {
            // A stream writer that could not seek back leaves the size open (all bits set);
            // a cut-off file holds less than its header says. Either way the audio is what
            // the file holds.
            chunks.dataBytes = std::min(size, reader.length() - std::min(reader.length(), body));
        }
        offset = body + size + (size & 1);  // chunks are padded to an even length
    }
    return chunks;
}
}  // namespace

// The format and the audio's length come from the "fmt " and "data" chunks wherever they
// stand. A file without a "data" chunk is timed by its RIFF size, as canonical files were.
std::optional<AudioFileInfo> ProbeWav(const QString& folder, const QString& fileName) {
    WavReader reader;
    if (!reader.open(folder + fileName)) return std::nullopt;
    const auto chunks = readChunks(reader);
    if (!chunks || !chunks->format) return std::nullopt;
    const WavFormat& format = *chunks->format;

    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = SizeKbFromLength(reader.length());

    const double bitsPerSecond =
        static_cast<double>(format.sampleRate) * format.bitsPerSample * format.channels;
    const auto bitrate = roundToInt32(bitsPerSecond / 1000.0);
    if (!bitrate) return info;
    info.bitrateKbps = bitrate;
    info.channelText = channelWord(format.channels);

    const double blockBytes = format.blockAlign > 0
                                  ? format.blockAlign
                                  : double(format.channels) * format.bitsPerSample / 8.0;
    const auto seconds =
        chunks->dataBytes
            ? divide(static_cast<double>(*chunks->dataBytes), format.sampleRate * blockBytes)
            : divide(chunks->riffSize / 1024.0 * 1.024 * 8.0, *bitrate);
    if (!seconds) return info;
    info.durationSeconds = roundToInt32(*seconds);
    if (!info.durationSeconds) return info;

    info.sampleRateHz = roundToInt32(format.sampleRate);
    if (chunks->dataBytes && format.blockAlign > 0)
        info.sampleCount = *chunks->dataBytes / format.blockAlign;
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
    info.sampleCount = samples;
    return info;
}

}  // namespace kw
