#include <algorithm>
#include <array>
#include <cstring>

#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// A first frame must start at most this many bytes after the leading tags.
constexpr quint64 kLastFirstFrameOffset = 10240;
// The scan ends once more frames than this have been found.
constexpr int kMaxFrames = 19000;
// A file whose first frames all share one bitrate is taken as constant-bitrate after this many.
constexpr int kEqualFramesStop = 200;
// Sampling rate, factor and channel mode come from the first frames only.
constexpr int kFramesSettingFormat = 10;

// Index 15 is not allowed by the standard and counts as 1 kbit/s; index 0 (free format) as 0.
// Row 0 for MPEG-2 and MPEG-2.5, row 1 for MPEG-1. One two-level table rather than a pick
// between two arrays: GCC 12's undefined-behaviour sanitizer mis-builds `(c ? a : b)[i]`.
constexpr std::array<std::array<int, 16>, 2> kKbps = {{
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 1},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 1},
}};

enum Version { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };

constexpr quint64 kId3v2HeaderBytes = 10;
constexpr quint64 kId3v2FooterBytes = 10;
// Some writers put a second tag after the first; more than a few in a row is not a tag.
constexpr int kMaxLeadingTags = 4;
constexpr quint64 kId3v1Bytes = 128;
constexpr quint64 kApeFooterBytes = 32;  // an APEv2 header has the same size

// The part of the file between the tags: only these bytes are scanned and timed.
struct AudioRange {
    quint64 start = 0;
    quint64 end = 0;
    quint64 bytes() const { return end - start; }
};

struct MpegScan {
    int frames = 0;
    qint64 bitrateSum = 0;
    int firstBitrate = 0;
    int equalFrames = 0;  // frames with the first frame's bitrate
    int sampleRate = 0;
    int factor = 0;
    QString channelText;
    // Frame advances by table, bitrate index and padding for the current rate and factor,
    // so that the long scans of a few distinct frame kinds divide and round once per kind.
    std::array<double, 2 * 16 * 2> advances;
    void forgetAdvances() { advances.fill(-2.0); }  // -2: not computed (advances are >= -1)
};

QString channelModeText(int byte3) {
    switch (byte3 >> 6) {
        case 0:
            return QStringLiteral("Stereo");
        case 1:
            return QStringLiteral("Joint Stereo");
        case 2:
            return QStringLiteral("Dual");
        default:
            return QStringLiteral("Mono ");
    }
}

// Index 11 keeps the rate from before; the halving or quartering for the version is applied
// in either case.
int sampleRateFor(int version, int byte2, int current) {
    int rate = current;
    switch ((byte2 >> 2) & 3) {
        case 0:
            rate = 44100;
            break;
        case 1:
            rate = 48000;
            break;
        case 2:
            rate = 32000;
            break;
        default:
            break;
    }
    if (version == Mpeg2) return static_cast<int>(roundHalfEven(rate / 2.0));
    if (version == Mpeg25) return static_cast<int>(roundHalfEven(rate / 4.0));
    return rate;
}

// Byte 1 of a Layer III header: sync bits 111, a version other than 01, layer 01.
bool isLayer3HeaderByte1(int b1) {
    return (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != Reserved && ((b1 >> 1) & 3) == 1;
}

enum class FrameResult { Next, StopScan, NotListed };

// Takes in the frame at `offset` and moves the offset on. The frame header's four bytes are
// known to be in the file.
FrameResult takeFrame(MpegScan& scan, quint64& offset, int b1, int b2, int b3) {
    const int version = (b1 >> 3) & 3;
    const int bitrate = kKbps[version == Mpeg1 ? 1 : 0][b2 >> 4];
    const int padding = (b2 >> 1) & 1;
    if (scan.frames < kFramesSettingFormat) {
        const int rate = sampleRateFor(version, b2, scan.sampleRate);
        const int factor = version == Mpeg1 ? 144000 : 72000;
        if (rate != scan.sampleRate || factor != scan.factor) scan.forgetAdvances();
        scan.sampleRate = rate;
        scan.factor = factor;
        scan.channelText = channelModeText(b3);
    }
    if (scan.frames == 0) scan.firstBitrate = bitrate;
    scan.bitrateSum += bitrate;
    ++scan.frames;
    if (bitrate == scan.firstBitrate) ++scan.equalFrames;
    if (scan.equalFrames == kEqualFramesStop && scan.frames == kEqualFramesStop)
        return FrameResult::StopScan;

    double& advance = scan.advances[((version == Mpeg1 ? 16 : 0) + (b2 >> 4)) * 2 + padding];
    if (advance < -1.0) {
        // A first frame with sampling index 11 leaves the rate 0: no frame length, no listing.
        const auto length = divide(static_cast<double>(scan.factor) * bitrate, scan.sampleRate);
        if (!length) return FrameResult::NotListed;
        // Lands on the next frame or the byte before it.
        advance = roundHalfEven(padding + *length - 1.0);
    }
    // Free-format frames (bitrate 0) give an advance of 0 or -1: the scan still moves on by
    // at least one byte, so no frame is taken twice and the scan never goes back.
    offset += static_cast<quint64>(std::max(advance, 1.0));
    return FrameResult::Next;
}

// The end of the ID3v2 tag at `offset` (its header's syncsafe size, plus the footer that
// version 4 may announce), or nothing when no tag starts there.
std::optional<quint64> id3v2End(BufferedFileReader& reader, quint64 offset) {
    int header[kId3v2HeaderBytes];
    for (quint64 i = 0; i < kId3v2HeaderBytes; ++i) header[i] = reader.byteAt(offset + i);
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return std::nullopt;
    if (header[3] < 0 || header[3] == 0xFF || header[4] < 0 || header[4] == 0xFF)
        return std::nullopt;
    quint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (header[i] < 0 || header[i] >= 0x80) return std::nullopt;
        size = (size << 7) | static_cast<quint64>(header[i]);
    }
    const bool footer = header[3] >= 4 && (header[5] & 0x10) != 0;
    return offset + kId3v2HeaderBytes + size + (footer ? kId3v2FooterBytes : 0);
}

// Leading ID3v2 tags and a trailing ID3v1 and APEv2 tag are not audio. A leading tag that
// claims the whole file is taken for a false one: the scan then starts at 0 as in an
// untagged file.
AudioRange audioRange(BufferedFileReader& reader) {
    const quint64 length = reader.length();
    AudioRange range{0, length};
    quint64 start = 0;
    for (int tag = 0; tag < kMaxLeadingTags; ++tag) {
        const auto end = id3v2End(reader, start);
        if (!end) break;
        start = *end;
    }
    if (start < length) range.start = start;

    char trailer[kId3v1Bytes];
    if (range.bytes() >= kId3v1Bytes && reader.readAt(range.end - kId3v1Bytes, trailer, 3) == 3 &&
        std::memcmp(trailer, "TAG", 3) == 0) {
        range.end -= kId3v1Bytes;
    }
    if (range.bytes() >= kApeFooterBytes &&
        reader.readAt(range.end - kApeFooterBytes, trailer, kApeFooterBytes) ==
            qint64(kApeFooterBytes) &&
        std::memcmp(trailer, "APETAGEX", 8) == 0) {
        const QByteArray footer(trailer, kApeFooterBytes);
        // The size counts the items and the footer; bit 31 of the flags adds a header.
        const quint64 tagBytes =
            ReadLe32(footer, 12) + ((ReadLe32(footer, 20) >> 31) ? kApeFooterBytes : 0);
        if (tagBytes <= range.bytes()) range.end -= tagBytes;
    }
    return range;
}

// Walks the audio frame by frame; nothing when the file cannot be opened or is not listed.
std::optional<MpegScan> scanFrames(const QString& path, quint64& fileLength, AudioRange& range) {
    BufferedFileReader reader;
    if (!reader.open(path)) return std::nullopt;
    fileLength = reader.length();
    range = audioRange(reader);
    // Bytes of the trailing tags read as the end of the file.
    const auto byteAt = [&reader, &range](quint64 offset) {
        return offset < range.end ? reader.byteAt(offset) : -1;
    };
    MpegScan scan;
    scan.forgetAdvances();
    quint64 offset = range.start;
    const quint64 lastFirstFrameOffset = range.start + kLastFirstFrameOffset;
    for (;;) {
        const int b0 = byteAt(offset);
        if (b0 < 0) break;  // past the end of the audio
        bool frame = false;
        if (b0 == 0xFF) {
            const int b1 = byteAt(offset + 1);
            // A header cut off by the end of the audio is not a frame.
            if (b1 >= 0 && isLayer3HeaderByte1(b1) && byteAt(offset + 3) >= 0) {
                frame = true;
                const int b2 = byteAt(offset + 2);
                const int b3 = byteAt(offset + 3);
                const FrameResult result = takeFrame(scan, offset, b1, b2, b3);
                if (result == FrameResult::NotListed) return std::nullopt;
                if (result == FrameResult::StopScan) break;
            }
        }
        if (!frame) ++offset;
        if (scan.frames > kMaxFrames) break;
        if (scan.frames == 0 && offset > lastFirstFrameOffset) break;
    }
    return scan;
}
}  // namespace

// MPEG audio has no file header: the probe walks the Layer III frames from the end of any
// leading ID3v2 tag and estimates the playing time from the size of the audio between the
// tags and the average frame bitrate. An untagged file is timed by its whole size.
std::optional<AudioFileInfo> ProbeMpeg(const QString& folder, const QString& fileName) {
    quint64 fileLength = 0;
    AudioRange range;
    const auto scan = scanFrames(folder + fileName, fileLength, range);
    if (!scan || scan->frames == 0) return std::nullopt;

    const auto average = roundToInt32(static_cast<double>(scan->bitrateSum) / scan->frames);
    if (!average) return std::nullopt;
    const qint32 sizeKb = SizeKbFromLength(fileLength);
    // All frames free-format: no average bitrate to divide by, the file is not listed.
    const auto seconds = divide(SizeKbFromLength(range.bytes()) * 1.024 * 8.0, *average);
    if (!seconds) return std::nullopt;
    const auto duration = roundToInt32(*seconds);
    if (!duration) return std::nullopt;

    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = sizeKb;
    info.durationSeconds = duration;
    info.bitrateKbps = average;
    info.bitrateApproximate = scan->equalFrames != scan->frames;
    info.sampleRateHz = scan->sampleRate;
    info.channelText = scan->channelText;
    return info;
}

}  // namespace kw
