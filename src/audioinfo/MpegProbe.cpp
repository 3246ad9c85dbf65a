#include <algorithm>
#include <array>

#include "ProbeFile.h"
#include "Probes.h"
#include "Rounding.h"

namespace kw {

namespace {
// A first frame must start at or before this offset.
constexpr quint64 kLastFirstFrameOffset = 10240;
// The scan ends once more frames than this have been found.
constexpr int kMaxFrames = 19000;
// A file whose first frames all share one bitrate is taken as constant-bitrate after this many.
constexpr int kEqualFramesStop = 200;
// Sampling rate, factor and channel mode come from the first frames only.
constexpr int kFramesSettingFormat = 10;

// Index 15 is not allowed by the standard and counts as 1 kbit/s; index 0 (free format) as 0.
constexpr int kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 1};
constexpr int kMpeg2Kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 1};

enum Version { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };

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
    const int bitrate = (version == Mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[b2 >> 4];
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

// Walks the file frame by frame; nothing when the file cannot be opened or is not listed.
std::optional<MpegScan> scanFrames(const QString& path, quint64& fileLength) {
    BufferedFileReader reader;
    if (!reader.open(path)) return std::nullopt;
    fileLength = reader.length();
    MpegScan scan;
    scan.forgetAdvances();
    quint64 offset = 0;
    for (;;) {
        const int b0 = reader.byteAt(offset);
        if (b0 < 0) break;  // past the end of the file
        bool frame = false;
        if (b0 == 0xFF) {
            const int b1 = reader.byteAt(offset + 1);
            // A header cut off by the end of the file is not a frame.
            if (b1 >= 0 && isLayer3HeaderByte1(b1) && reader.byteAt(offset + 3) >= 0) {
                frame = true;
                const int b2 = reader.byteAt(offset + 2);
                const int b3 = reader.byteAt(offset + 3);
                const FrameResult result = takeFrame(scan, offset, b1, b2, b3);
                if (result == FrameResult::NotListed) return std::nullopt;
                if (result == FrameResult::StopScan) break;
            }
        }
        if (!frame) ++offset;
        if (scan.frames > kMaxFrames) break;
        if (scan.frames == 0 && offset > kLastFirstFrameOffset) break;
    }
    return scan;
}
}  // namespace

// MPEG audio has no file header: the probe walks the Layer III frames from the start of the
// file and estimates the playing time from the file size and the average frame bitrate.
std::optional<AudioFileInfo> ProbeMpeg(const QString& folder, const QString& fileName) {
    quint64 fileLength = 0;
    const auto scan = scanFrames(folder + fileName, fileLength);
    if (!scan || scan->frames == 0) return std::nullopt;

    const auto average = roundToInt32(static_cast<double>(scan->bitrateSum) / scan->frames);
    if (!average) return std::nullopt;
    const qint32 sizeKb = SizeKbFromLength(fileLength);
    // All frames free-format: no average bitrate to divide by, the file is not listed.
    const auto seconds = divide(sizeKb * 1.024 * 8.0, *average);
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
